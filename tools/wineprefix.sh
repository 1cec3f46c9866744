#!/usr/bin/env bash
# Prepares a build's own 32-bit Wine prefix: creates it once, and every time
# sets the dialog fonts it must give.
#   tools/wineprefix.sh PREFIX
#   tools/wineprefix.sh --copy PREFIX COPY   a copy of a prepared prefix
set -euo pipefail

# --copy: a prefix of its own for a program that changes the prefix (its
# locale, its fonts) or for one of the test runs' slots. Wine's programs and
# libraries at the top of system32, which nothing writes, are hard links to
# the original's (the copy costs a second, not 600 MB); everything else is
# copied, so that nothing a program of the copy writes reaches the original.
if [ "${1:-}" = --copy ]; then
  src=$(cd "$2" && pwd) || exit 1
  dst=$3
  case "$dst" in /*) ;; *) dst=$PWD/$dst ;; esac
  [ -f "$src/system.reg" ] || { echo "wineprefix: $src is no prepared prefix" >&2; exit 1; }
  rm -rf "$dst"
  mkdir -p "$dst"
  sys=drive_c/windows/system32
  shared=(-name '*.dll' -o -name '*.exe' -o -name '*.drv' -o -name '*.ocx' -o -name '*.cpl'
    -o -name '*.acm' -o -name '*.sys' -o -name '*.ax' -o -name '*.tlb')
  (cd "$src" && find . ! \( -path "./$sys/*" ! -path "./$sys/*/*" -type f \( "${shared[@]}" \) \) -print0 |
    tar --null --no-recursion -cf - -T -) | tar -C "$dst" -xf -
  if [ -d "$src/$sys" ]; then
    (cd "$src/$sys" && find . -maxdepth 1 -type f \( "${shared[@]}" \) -exec cp -l -t "$dst/$sys/" {} +)
  fi
  exit 0
fi

prefix=$1
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Bump when the set-up below changes, so that existing prefixes are redone.
stamp="$prefix/.halvo-prefix-4"
if [ ! -f "$prefix/system.reg" ] || [ ! -f "$stamp" ]; then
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
  touch "$stamp"
fi
# Wine's own fonts where this Wine build finds them, the Windows fonts
# directory: Tahoma, Marlett for the caption buttons, and the bitmap fonts
# of "MS Sans Serif" (the wizard's face; without them Wine draws it in a
# host font).
cp -u /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
# The dialog font, every time: a program run under another code page
# rewrites these substitutes (to a font this prefix may not have, and every
# dialog afterwards is drawn wider), and the dialog-text tests and the demo's
# picture are measured with Tahoma.
for font in 'MS Shell Dlg' 'MS Shell Dlg 2'; do
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$font" \
    /t REG_SZ /d Tahoma /f >/dev/null 2>&1
done
# The registry reaches the prefix's files when its wineserver ends (a copy
# made next must see it); one kept alive by another run is not waited for.
timeout 60 wineserver -w || true
