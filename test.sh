#!/usr/bin/env bash
# Installs what is missing, builds the three trees (Windows, native, fuzz),
# checks the formatting and runs every test. Extra arguments go to every
# ctest run (for example: ./test.sh -R Units).
#   HALVO_BUILD    the build root (default build/)
#   HALVO_JOBS     parallel jobs of builds and tests (default: nproc)
#   HALVO_FORMAT_PATHS  what the format check looks at (default: the whole
#                  repository; for example "tools shared/fuzz")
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

phase "setup" tools/setup.sh
# shellcheck disable=SC2086
phase "format check" tools/format.sh ${HALVO_FORMAT_PATHS:-} || failed
phase "configure and build (Windows)" build_win
phase "configure and build (native)" build_native
phase "configure and build (fuzz)" build_fuzz
phase "configure and build (TSan)" build_tsan

phase "native tests" ctest --test-dir "$B/native" -j"$JOBS" --output-on-failure --timeout 300 "$@" || failed
phase "fuzz tests" ctest --test-dir "$B/fuzz" -j"$JOBS" --output-on-failure "$@" || failed
phase "TSan tests" ctest --test-dir "$B/tsan" -j"$JOBS" --output-on-failure "$@" || failed

wine_started=1
phase "Wine prefix" tools/wineprefix.sh "$B/wineprefix"
phase "Windows tests (Wine, Xvfb)" \
  xvfb-run -a -s "-screen 0 1600x1200x24" tools/wine-tests.sh "$B" "$@" || failed

phase_summary
[ $rc -eq 0 ] && echo "== all tests passed" || echo "== some tests FAILED"
exit $rc
