#!/usr/bin/env bash
# Installs what the builds and tests need, once. Idempotent: a second run on a
# machine that has everything returns at once.
set -euo pipefail

pkgs=(wine wine32:i386 mingw-w64 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
      binutils-mingw-w64-i686 fonts-wine libfreetype6:i386 libfontconfig1:i386 cmake make g++ xvfb xauth x11-utils googletest
      libbenchmark-dev libpixman-1-dev imagemagick
      cups printer-driver-cups-pdf libcups2:i386 poppler-utils ghostscript
      clang libclang-rt-14-dev g++-multilib clang-format)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "setup: installing ${missing[*]}" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
