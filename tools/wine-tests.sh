#!/usr/bin/env bash
# Runs the Windows build's tests under Wine. Each test program that runs at
# the same time as others has a slot of its own: an Xvfb display and a copy
# of the build's prefix with its own wineserver (the cursor, the foreground
# window, the focus and the clipboard belong to one display and one
# wineserver, and a test that shares them sees the others' moves). The
# slots are made for the run (HALVO_JOBS of them, as many as ctest runs at
# once) and ended and removed afterwards; the wrapper (cmake/wine-run.sh.in)
# takes a free one for each program.
#   tools/wine-tests.sh BUILD_ROOT [ctest arguments]
set -uo pipefail
build=$(cd "$1" && pwd) || exit 2
shift
# The tests' printers are Wine printers of the prefix whose jobs a script
# keeps as files (tools/printers). Nothing is started for printing, so
# nothing needs stopping.
. "$(dirname "$0")/build.sh"
wine_env "$build"
base=$WINEPREFIX
pool=$build/win/wine-slots
slots=$JOBS
xvfbs=()
end_slots() {
  local env
  for env in "$pool"/*.env; do
    [ -f "$env" ] || continue
    (. "$env" && WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1) || true
  done
  [ ${#xvfbs[@]} -eq 0 ] || kill "${xvfbs[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$pool"
}
# However the run ends (a killed ctest, Ctrl-C), the slots' and this
# prefix's Wine end too.
trap 'end_slots; wineserver -k >/dev/null 2>&1 || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
end_slots
mkdir -p "$pool"
# The displays: Xvfb picks a free number of its own (-displayfd), from the
# bottom (xvfb-run -a counts from 99 up).
for i in $(seq 1 "$slots"); do
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$pool/$i.display" >/dev/null 2>&1 &
  xvfbs+=($!)
done
for i in $(seq 1 "$slots"); do
  for _ in $(seq 1 100); do
    [ -s "$pool/$i.display" ] && break
    sleep 0.1
  done
  [ -s "$pool/$i.display" ] || { echo "wine-tests: display $i did not start" >&2; exit 1; }
done
# The prefixes: copies of the build's prepared prefix (tools/wineprefix.sh),
# each with a wineserver kept for the run and Wine's own long-lived
# processes started now, away from ctest's pipes (a process that inherited a
# test's output pipe would keep ctest waiting).
for i in $(seq 1 "$slots"); do
  "$CHECKOUT/tools/wineprefix.sh" --copy "$base" "$pool/prefix-$i" || exit 1
  printf 'DISPLAY=:%s\nWINEPREFIX=%s\n' "$(head -n 1 "$pool/$i.display")" "$pool/prefix-$i" >"$pool/$i.env"
  (
    . "$pool/$i.env"
    export DISPLAY WINEPREFIX
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 </dev/null
  ) &
done
wait_started() {
  local pid
  for pid in $(jobs -p); do
    case " ${xvfbs[*]} " in *" $pid "*) ;; *) wait "$pid" ;; esac
  done
}
wait_started
echo "$slots" >"$pool/count"
export HALVO_WINE_SLOTS=$pool
# The locale the prefixes were prepared under: a program run under another
# runs in a copy of its own (the wrapper sees to it).
HALVO_WINE_LOCALE=$(printf '%s|%s|%s|%s' "${LC_ALL:-}" "${LC_CTYPE:-}" "${LC_MESSAGES:-}" "${LANG:-}")
export HALVO_WINE_LOCALE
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
    echo "wine-tests: Wine itself crashed in $(grep -c '^flake: ' <<<"$crashes") runs that had passed and passed again (flakes), and $(grep -c '^failed: ' <<<"$crashes") runs failed by a crash or a hang:"
    sed 's/^/   /' <<<"$crashes"
    grep -q '^failed: ' <<<"$crashes" && rc=1
  fi
fi
exit $rc
