#!/usr/bin/env bash
# Installs what is missing, builds, writes the demo configuration and starts
# a program in it:   ./run.sh [sorvane]
# With a display the program opens there; without one it runs under Xvfb and
# a screenshot of its main window is saved under build/demo/.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD
prog=${1:-sorvane}
case "$prog" in
  sorvane) launch=(--token sorvane.exe) ;;
  *) echo "usage: ./run.sh [sorvane]" >&2; exit 2 ;;
esac

./tools/setup.sh
. tools/build.sh
echo "== building (Windows)"
build_win
tools/wineprefix.sh "$top/$B/wineprefix"
tools/demo.sh
echo "== demo configuration in $B/demo/config"

export WINEPREFIX=$top/$B/wineprefix WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="twain_32=n;mscoree,mshtml="
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  cd "$B/win/bin"
  exec wine halvolaunch.exe "${launch[@]}"
fi
echo "== no display: running under Xvfb"
tools/screenshot.sh "$B/demo/$prog.png" "${launch[@]}" >/dev/null
echo "screenshot: $top/$B/demo/$prog.png"
