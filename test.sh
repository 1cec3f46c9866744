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
lanes=()
cleanup() {
  [ ${#lanes[@]} -eq 0 ] || end_lanes kill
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

# The native, fuzz, TSan and benchmark runs go on beside the Wine runs,
# which wait on Wine and X far more than on the processors: two lanes in the
# background, their output kept in $B/lane-NAME.log and shown once they
# have ended, their steps' times in the summary.
lanes=()
beside() {
  local name=$1; shift
  (
    PHASES=()
    rc=0
    "$@" || rc=1
    printf '%s\n' "${PHASES[@]}" >"$B/lane-$name.times"
    exit $rc
  ) >"$B/lane-$name.log" 2>&1 &
  lanes+=("$name:$!")
  echo "== beside the Wine runs: $name (output: $B/lane-$name.log)"
}
# end_lanes [kill]: waits for every lane (or stops it first), shows its
# output and takes its times.
end_lanes() {
  local lane name pid
  for lane in "${lanes[@]}"; do
    name=${lane%%:*} pid=${lane#*:}
    if [ "${1:-}" = kill ]; then
      pkill -TERM -P "$pid" 2>/dev/null || true
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      continue
    fi
    wait "$pid" || failed
    echo "== output of the lane $name"
    cat "$B/lane-$name.log"
    [ -f "$B/lane-$name.times" ] && mapfile -t -O "${#PHASES[@]}" PHASES < <(sed 's/^/(beside) /' "$B/lane-$name.times")
  done
  lanes=()
}

# Each fuzz target HALVO_FUZZ_S seconds (default 60), JOBS at a time, from
# its seeds and kept failing inputs (tools/fuzz/fuzzrun.sh).
fuzz_lane() {
  phase "fuzz tests" ctest --test-dir "$B/fuzz" -j"$JOBS" --output-on-failure \
    --timeout $((${HALVO_FUZZ_S:-60} + 300)) "$@"
}
# The single cases, then every program once more whole (see SEED above);
# every benchmark program once, each case for a moment: one that crashes or
# fails fails the run (figures: see tools/NOTES.md, Benchmarks).
native_lane() {
  local rc=0
  phase "native tests" ctest --test-dir "$B/native" -j"$JOBS" --output-on-failure --timeout 300 -LE whole "$@" || rc=1
  phase "TSan tests" ctest --test-dir "$B/tsan" -j"$JOBS" --output-on-failure -LE whole "$@" || rc=1
  phase "benchmarks, a moment each (Release)" \
    ctest --test-dir "$B/bench" -j"$JOBS" --output-on-failure -L bench "$@" || rc=1
  GTEST_RANDOM_SEED=$SEED phase "whole programs, shuffled (native)" \
    ctest --test-dir "$B/native" -j"$JOBS" --output-on-failure -L whole "$@" || rc=1
  GTEST_RANDOM_SEED=$SEED phase "whole programs, shuffled (TSan)" \
    ctest --test-dir "$B/tsan" -j"$JOBS" --output-on-failure -L whole "$@" || rc=1
  return $rc
}
beside fuzz fuzz_lane "$@"
beside native native_lane "$@"

# The crashes of Wine itself in the Wine run (see tools/wine-tests.sh),
# counted at the end.
export HALVO_WINE_CRASH_LOG=$B/win/wine-crashes.log
rm -f "$HALVO_WINE_CRASH_LOG"
wine_started=1
phase "Wine prefix" tools/wineprefix.sh "$B/wineprefix"
# The single cases and the whole programs (see SEED above) in one run: the
# whole programs start first.
GTEST_RANDOM_SEED=$SEED phase "Windows tests and whole programs (Wine, Xvfb)" \
  tools/wine-tests.sh "$B" "$@" || failed
end_lanes

phase_summary
echo "== shuffle seed of the whole-program runs: $SEED"
if [ -s "$HALVO_WINE_CRASH_LOG" ]; then
  echo "== Wine itself crashed: $(grep -c '^flake: ' "$HALVO_WINE_CRASH_LOG") flakes (passed, crashed at the end, passed again), $(grep -c '^failed: ' "$HALVO_WINE_CRASH_LOG") failures:"
  sed 's/^/   /' "$HALVO_WINE_CRASH_LOG"
fi
[ $rc -eq 0 ] && echo "== all tests passed" || echo "== some tests FAILED"
exit $rc
