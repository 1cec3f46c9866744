#!/usr/bin/env bash
# Writes the demo configuration under build/demo and points the suite's
# registry value in the demo's Wine prefix at it (build/demo/wineprefix,
# prepared by run.sh: HALVO_WINE_ROOT names build/demo), with two virtual
# scanners.
# Keeps what is there.
#   tools/demo.sh [--printer]
# --printer also sets up the demo printer "Halvo Demo Printer", whose pages
# land in build/demo/printed/ (one folder a document: PostScript and a PNG a
# page); the Windows build must be built.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/build.sh
demo=$B/demo
cfg=$demo/config
mkdir -p "$cfg/custom" "$cfg/data" "$cfg/color" "$cfg/programs"
[ -f "$cfg/halvoapp.ini" ] || printf '%s\r\n' '[Config]' 'CustomDir=.\custom\' 'DataDir=.\data\' \
  'ColorDir=.\color\' 'ProgramsDir=.\programs\' '' '[Debug]' '3DLook=1' > "$cfg/halvoapp.ini"
[ -f "$cfg/pelgrin.ini" ] || printf '%s\r\n' '[Main Settings]' 'DefaultUnits=1' > "$cfg/pelgrin.ini"
[ -f "$cfg/sorvane.cfg" ] || : > "$cfg/sorvane.cfg"

# Two virtual scanners: a flatbed, and a flatbed with a document feeder.
# The programs find them through HALVO_TWAIN_DIR (run.sh sets it).
twain=$demo/twain
mkdir -p "$twain"
if [ -f "$B/win/bin/virtscan.ds" ]; then
  cp "$B/win/bin/virtscan.ds" "$twain/demoflat.ds"
  cp "$B/win/bin/virtscan.ds" "$twain/demoadf.ds"
fi
[ -f "$twain/demoflat.ini" ] || printf '%s\r\n' '[Identity]' 'Manufacturer=Halvo Demo' \
  'ProductFamily=Virtual Scanners' 'ProductName=Demo Flatbed 600' '' '[Device]' 'Flatbed=1' 'Feeder=0' \
  '' '[Flatbed]' 'Width=8.5' 'Height=11.69' 'XNative=600' 'YNative=600' \
  'Resolutions=enum:75,150,300,600' > "$twain/demoflat.ini"
[ -f "$twain/demoadf.ini" ] || printf '%s\r\n' '[Identity]' 'Manufacturer=Halvo Demo' \
  'ProductFamily=Virtual Scanners' 'ProductName=Demo Duplex Feeder 1200' '' '[Device]' 'Flatbed=1' \
  'Feeder=1' '' '[Flatbed]' 'Width=8.5' 'Height=14' 'XNative=1200' 'YNative=1200' \
  'Resolutions=range:100,1200,50' '' '[Feeder]' 'Width=8.5' 'Height=14' 'XNative=600' 'YNative=600' \
  'Resolutions=enum:150,300,600' > "$twain/demoadf.ini"

export HALVO_WINE_ROOT=${HALVO_WINE_ROOT:-$demo}
[ -f "$HALVO_WINE_ROOT/wineprefix/system.reg" ] || tools/wineprefix.sh "$HALVO_WINE_ROOT/wineprefix"
wine_env
wine reg add 'HKLM\SOFTWARE\Halvo\Lorantix\8.0' /v ConfigDir /t REG_SZ \
  /d "$(winepath -w "$cfg")" /f >/dev/null 2>&1

# The invented colour books (ink database, Hexachrome palette, user palette
# and user inks) where the colour library looks for them; kept when there.
mkdir -p "$cfg/custom/palettes"
if [ -f "$B/win/bin/clrbooks.exe" ]; then
  (cd "$B/win/bin" && wine clrbooks.exe "$(winepath -w "$cfg/data")" "$(winepath -w "$cfg/custom")")
fi

# The colour directory: real device profiles (the shared ICC fixtures the
# engine's tests use) as ".icm" files, the working RGB space "ThMon.CC", the
# standard profile "Lab.CC" (our own Lab identity, written by labccgen), the
# system colour profile "profiles.ccm" naming a scanner, a monitor and the two
# printers, and the colour-profile engine with its signature texts in the
# programs directory. Kept when there.
icc=$CHECKOUT/platform/sprof/tests/fixtures
color=$cfg/color
while read -r fixture name; do
  [ -f "$color/$name" ] || cp "$icc/$fixture" "$color/$name"
done <<'LIST'
Lexmark_X110.icc Lexmark X1100.icm
Upper_Right.icc sYCC Scanner.icm
sRGB2014.icc sRGB.icm
AdobeRGB.icc AdobeRGB.icm
Display_P3_parametric.icc Display P3.icm
US_Web_Coated_SWOP_CMYK.icc SWOP.icm
ColorGATE_Sihl_PhotoPaper.icc Sihl PhotoPaper.icm
sRGB2014.icc ThMon.CC
LIST
for dll in Sprof32.dll ICCCODES.dll; do
  if [ -f "$B/win/bin/$dll" ] && [ ! -f "$cfg/programs/$dll" ]; then cp "$B/win/bin/$dll" "$cfg/programs/$dll"; fi
done
if [ -f "$B/win/bin/labccgen.exe" ]; then
  (cd "$B/win/bin" && wine labccgen.exe "$(winepath -w "$color/Lab.CC")")
fi
if [ -f "$B/win/bin/sysprofgen.exe" ]; then
  (cd "$B/win/bin" && wine sysprofgen.exe "$(winepath -w "$color/profiles.ccm")" \
    "Lexmark X1100.icm" "sRGB.icm" "Sihl PhotoPaper.icm" "SWOP.icm")
fi

if [ "${1:-}" = --printer ]; then
  mkdir -p "$demo/printed"
  (cd "$B/win/bin" && wine halvoprinter.exe add "Halvo Demo Printer" "$(winepath -w "$demo/printed")")
fi
