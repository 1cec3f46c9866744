#!/usr/bin/env bash
# Runs the Windows build's tests under Wine, with one wineserver kept alive for
# the whole run and ended afterwards (only this prefix's).
set -uo pipefail
build=$1; shift
# The tests' printers are Wine printers of this prefix whose jobs a script
# keeps as files (tools/printers). Nothing is started for printing, so
# nothing needs stopping.
. "$(dirname "$0")/build.sh"
wine_env "$build"
# However the run ends (a killed ctest, Ctrl-C), this prefix's Wine ends too.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
wineserver -p
# Start Wine's own long-lived processes now, away from ctest's pipes: a
# process that inherited a test's output pipe would keep ctest waiting.
wine cmd /c exit >/dev/null 2>&1 </dev/null
# Every crash of Wine itself that the wrapper saw (see cmake/wine-run.sh.in),
# one line each: "failed: COMMAND" (the test failed) or "flake: COMMAND"
# (Wine crashed after the run's tests had all passed, and the run once more
# passed). test.sh names the log to gather the crashes of all its Wine runs;
# otherwise this run keeps its own.
if [ -z "${HALVO_WINE_CRASH_LOG:-}" ]; then
  export HALVO_WINE_CRASH_LOG=$build/win/wine-crashes.log
  rm -f "$HALVO_WINE_CRASH_LOG"
fi
crashes_before=0
[ -f "$HALVO_WINE_CRASH_LOG" ] && crashes_before=$(wc -l <"$HALVO_WINE_CRASH_LOG")
ctest --test-dir "$build/win" -j"$JOBS" --output-on-failure --timeout 300 "$@"
rc=$?
if [ -s "$HALVO_WINE_CRASH_LOG" ]; then
  crashes=$(tail -n +$((crashes_before + 1)) "$HALVO_WINE_CRASH_LOG")
  if [ -n "$crashes" ]; then
    echo "wine-tests: Wine itself crashed in $(grep -c '^flake: ' <<<"$crashes") runs that had passed and passed again (flakes) and in $(grep -c '^failed: ' <<<"$crashes") runs that failed:"
    sed 's/^/   /' <<<"$crashes"
    grep -q '^failed: ' <<<"$crashes" && rc=1
  fi
fi
# A test that was stopped may have left its printers behind.
if [ -f "$build/win/bin/halvoprinter.exe" ]; then
  (cd "$build/win/bin" && wine halvoprinter.exe clear >/dev/null 2>&1 </dev/null)
fi
exit $rc
