#!/usr/bin/env bash
# Writes the demo configuration under build/demo and points the suite's
# registry value in the build's Wine prefix at it. Keeps what is there.
#   tools/demo.sh [--printer]
# --printer also sets up the demo printer "Halvo Demo Printer", whose pages
# land in build/demo/printed/ (one folder a document: PostScript and a PNG a
# page); the Windows build must be built.
set -euo pipefail
cd "$(dirname "$0")/.."
B=${HALVO_BUILD:-build}
demo=$PWD/$B/demo
cfg=$demo/config
mkdir -p "$cfg/custom" "$cfg/data" "$cfg/color" "$cfg/programs"
[ -f "$cfg/halvoapp.ini" ] || printf '%s\r\n' '[Config]' 'CustomDir=.\custom\' 'DataDir=.\data\' \
  'ColorDir=.\color\' 'ProgramsDir=.\programs\' '' '[Debug]' '3DLook=1' > "$cfg/halvoapp.ini"
[ -f "$cfg/pelgrin.ini" ] || printf '%s\r\n' '[Main Settings]' 'DefaultUnits=1' > "$cfg/pelgrin.ini"
[ -f "$cfg/sorvane.cfg" ] || : > "$cfg/sorvane.cfg"

export WINEPREFIX=$PWD/$B/wineprefix WINEARCH=win32 WINEDEBUG=-all
wine reg add 'HKLM\SOFTWARE\Halvo\Lorantix\8.0' /v ConfigDir /t REG_SZ \
  /d "$(winepath -w "$cfg")" /f >/dev/null 2>&1

if [ "${1:-}" = --printer ]; then
  # Only our printer: Wine would take in the queues of any print server.
  export CUPS_SERVER=$PWD/$B/no-print-server/cups.sock
  mkdir -p "$demo/printed"
  (cd "$B/win/bin" && wine halvoprinter.exe add "Halvo Demo Printer" "$(winepath -w "$demo/printed")")
fi
