#!/usr/bin/env bash
# Creates the build's own 32-bit Wine prefix once; a later call returns at once.
set -euo pipefail
prefix=$1
# Bump when the set-up below changes, so that existing prefixes are redone.
stamp="$prefix/.halvo-prefix-4"
[ -f "$prefix/system.reg" ] && [ -f "$stamp" ] && exit 0
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
echo "== creating Wine prefix $prefix" >&2
wineboot -i >/dev/null 2>&1
# A crashing test program must end, not wait in a crash dialog.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# No window manager runs under Xvfb: windows that Wine hands to one wait two
# seconds for it on every hide and destroy. Wine draws the frames itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
# Wine's own fonts (Tahoma, Marlett for the caption buttons) where this Wine
# build finds them: the Windows fonts directory.
cp /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
wineserver -w
touch "$stamp"
