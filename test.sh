#!/usr/bin/env bash
# Installs what is missing, builds the trees (Windows, native with the
# sanitizers, fuzz, TSan, native Release for the benchmarks),
# checks the formatting and the layers (tools/layers.py) and runs every
# test. Extra arguments go to every ctest run (for example: ./test.sh -R Units).
#   HALVO_BUILD    the build root (default build/)
#   HALVO_JOBS     parallel jobs of builds and tests (default: nproc)
#   HALVO_FORMAT_PATHS  what the format check looks at (default: the whole
#                  repository; for example "tools shared/fuzz")
#   HALVO_FUZZ_S   seconds each fuzz target runs (default 60)
#   HALVO_SEED     the seed of the shuffled whole-program runs (1 to 99999;
#                  default: a new one each run, printed at the start)
set -euo pipefail
cd "$(dirname "$0")"
. tools/build.sh
hold_build_lock test.sh "$@"

# An interrupted run (Ctrl-C, a killed ctest) ends this root's Wine
# processes, so that nothing waits on a wineserver that nobody ends.
wine_started=
cleanup() {
  if [ -n "$wine_started" ]; then
    WINEPREFIX=$B/wineprefix wineserver -k >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

rc=0
failed() { rc=1; }

# After the runs of single test cases (each in a process of its own), every
# test program runs once more whole, its tests in one process in an order
# shuffled by this seed (ctest label "whole"), so that a test that depends on
# what another one left behind fails. HALVO_SEED=N repeats a run's order.
SEED=${HALVO_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
case "$SEED" in '' | *[!0-9]* | 0* | ??????*)
  echo "HALVO_SEED must be a whole number from 1 to 99999 (it is \"$SEED\")" >&2
  exit 2 ;;
esac
echo "== shuffle seed of the whole-program runs: $SEED (HALVO_SEED=$SEED ./test.sh repeats it)"

phase "setup" tools/setup.sh
# shellcheck disable=SC2086
phase "format check" tools/format.sh ${HALVO_FORMAT_PATHS:-} || failed
phase "layer check" tools/layers.sh || failed
phase "configure and build (Windows)" build_win
phase "configure and build (native)" build_native
phase "configure and build (fuzz)" build_fuzz
phase "configure and build (TSan)" build_tsan
phase "configure and build (Release, benchmarks)" build_bench

phase "native tests" ctest --test-dir "$B/native" -j"$JOBS" --output-on-failure --timeout 300 -LE whole "$@" || failed
# Each fuzz target HALVO_FUZZ_S seconds (default 60), JOBS at a time, from
# its seeds and kept failing inputs (tools/fuzz/fuzzrun.sh).
phase "fuzz tests" ctest --test-dir "$B/fuzz" -j"$JOBS" --output-on-failure \
  --timeout $((${HALVO_FUZZ_S:-60} + 300)) "$@" || failed
phase "TSan tests" ctest --test-dir "$B/tsan" -j"$JOBS" --output-on-failure -LE whole "$@" || failed
# Every benchmark program once, each case for a moment: one that crashes or
# fails fails the run (figures: see tools/NOTES.md, Benchmarks).
phase "benchmarks, a moment each (Release)" \
  ctest --test-dir "$B/bench" -j"$JOBS" --output-on-failure -L bench "$@" || failed
# The native and TSan programs whole (see SEED above).
whole_native() {
  local rc=0
  GTEST_RANDOM_SEED=$SEED ctest --test-dir "$B/native" -j"$JOBS" --output-on-failure -L whole "$@" || rc=1
  GTEST_RANDOM_SEED=$SEED ctest --test-dir "$B/tsan" -j"$JOBS" --output-on-failure -L whole "$@" || rc=1
  return $rc
}
phase "whole programs, shuffled (native)" whole_native "$@" || failed

# The crashes of Wine itself in both Wine runs (see tools/wine-tests.sh),
# counted at the end.
export HALVO_WINE_CRASH_LOG=$B/win/wine-crashes.log
rm -f "$HALVO_WINE_CRASH_LOG"
wine_started=1
phase "Wine prefix" tools/wineprefix.sh "$B/wineprefix"
phase "Windows tests (Wine, Xvfb)" \
  xvfb-run -a -s "-screen 0 1600x1200x24" tools/wine-tests.sh "$B" -LE whole "$@" || failed
GTEST_RANDOM_SEED=$SEED phase "whole programs, shuffled (Wine)" \
  xvfb-run -a -s "-screen 0 1600x1200x24" tools/wine-tests.sh "$B" -L whole "$@" || failed

phase_summary
echo "== shuffle seed of the whole-program runs: $SEED"
if [ -s "$HALVO_WINE_CRASH_LOG" ]; then
  echo "== Wine itself crashed: $(grep -c '^flake: ' "$HALVO_WINE_CRASH_LOG") flakes (passed, crashed at the end, passed again), $(grep -c '^failed: ' "$HALVO_WINE_CRASH_LOG") failures:"
  sed 's/^/   /' "$HALVO_WINE_CRASH_LOG"
fi
[ $rc -eq 0 ] && echo "== all tests passed" || echo "== some tests FAILED"
exit $rc
