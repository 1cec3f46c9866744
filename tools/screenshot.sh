#!/usr/bin/env bash
# Runs a program of the Windows build under Xvfb (in a Wine desktop, which
# draws the window frames), saves a PNG of its first window and closes it.
#   tools/screenshot.sh OUT.png [halvolaunch options] PROGRAM.exe
# Options as halvolaunch takes them (--token, --cmdline TEXT, --env N=V).
# The program is looked for in build/win/bin (HALVO_BUILD names another root).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
. tools/build.sh
out=$1; shift
[ $# -ge 1 ] || { echo "usage: tools/screenshot.sh OUT.png [options] PROGRAM.exe" >&2; exit 2; }
case "$out" in /*) ;; *) out="$top/$out" ;; esac
mkdir -p "$(dirname "$out")"
wine_env
tools/wineprefix.sh "$WINEPREFIX"
bmp=$(mktemp --suffix=.bmp)
cd "$B/win/bin"
# Waits for its own Wine process only (two minutes at most), never for the
# prefix's wineserver: another run may hold that one open.
xvfb-run -a -s "-screen 0 1280x1024x24" timeout -k 10 120 \
  wine explorer /desktop=shot,1024x768 halvolaunch.exe --wait-window 20000 --shot "$(winepath -w "$bmp")" \
  --close "$@" || true
if [ ! -s "$bmp" ]; then
  echo "screenshot: no window was captured" >&2
  rm -f "$bmp"
  exit 1
fi
convert "$bmp" "$out"
rm -f "$bmp"
echo "$out"
