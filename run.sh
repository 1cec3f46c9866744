#!/usr/bin/env bash
# Installs what is missing, builds, writes the demo configuration and starts
# a program in it:   ./run.sh [sorvane | dupwizard [printer]]
# With a display the program opens there; without one it runs under Xvfb and
# a screenshot of its main window is saved under build/demo/.
# dupwizard runs with the demo printer "Halvo Demo Printer" (its pages land in
# build/demo/printed/); a printer name after it is the wizard's command line.
set -euo pipefail
cd "$(dirname "$0")"
. tools/build.sh
prog=${1:-sorvane}
case "$prog" in
  sorvane) launch=(--token sorvane.exe) ;;
  dupwizard)
    if [ $# -ge 2 ]; then launch=(--cmdline "dupwizard.exe $2" dupwizard.exe); else launch=(dupwizard.exe); fi ;;
  *) echo "usage: ./run.sh [sorvane | dupwizard [printer]]" >&2; exit 2 ;;
esac
hold_build_lock run.sh "$@"

phase "setup" tools/setup.sh
phase "configure and build (Windows)" build_win
# The demo draws in a prefix of its own, which no test changes.
export HALVO_WINE_ROOT=$B/demo
phase "Wine prefix (the demo's own)" tools/wineprefix.sh "$B/demo/wineprefix"
if [ "$prog" = dupwizard ]; then
  phase "demo configuration and printer" tools/demo.sh --printer
  echo "== demo printer \"Halvo Demo Printer\": printed pages in $B/demo/printed"
else
  phase "demo configuration" tools/demo.sh
fi
echo "== demo configuration in $B/demo/config"

wine_env
# The demo's virtual scanners.
export HALVO_TWAIN_DIR="$(winepath -w "$B/demo/twain")"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  phase_summary
  cd "$B/win/bin"
  exec wine halvolaunch.exe "${launch[@]}"
fi
phase "screenshot under Xvfb (no display)" tools/screenshot.sh "$B/demo/$prog.png" "${launch[@]}" >/dev/null
phase_summary
echo "screenshot: $B/demo/$prog.png"
