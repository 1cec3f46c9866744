#!/usr/bin/env bash
# Installs what the builds, tests and tools use, once. Idempotent: a second
# run on a machine that has everything returns at once. A failed install is
# tried once more; what is still missing then is named.
set -euo pipefail

# What each package is for (only what the scripts and builds use):
pkgs=(
  # the Windows build and its runs: the i686 posix-thread cross compilers,
  # their binutils (windres), Wine and its fonts
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386 fonts-wine
  # the native build and its tests and benchmarks (pixman through pkg-config)
  cmake make g++ googletest libbenchmark-dev libpixman-1-dev pkg-config
  # the conversion benchmark's libvips counterparts (through pkg-config)
  libvips-dev
  # the colour-profile engine's oracle in the native tests and benchmark
  liblcms2-dev
  # the layer check (tools/layers.py)
  python3
  # the fuzz tree (clang, libFuzzer, 32-bit libraries) and the format check
  clang libclang-rt-14-dev g++-multilib clang-format
  # windows without a display, screenshots (convert), run.sh's display test
  xvfb xauth imagemagick x11-utils
  # the test and demo printers' print sink (tools/printers/printsink.sh)
  ghostscript
)

missing() {
  local p
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

mapfile -t todo < <(missing)
[ ${#todo[@]} -eq 0 ] && exit 0

SUDO=
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "setup: installing ${todo[*]}" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
install() {
  $SUDO apt-get update -qq >>"$log" 2>&1 &&
    $SUDO apt-get install -y -qq --no-install-recommends "$@" >>"$log" 2>&1
}
if ! install "${todo[@]}"; then
  echo "setup: the install failed; trying once more" >&2
  sleep 5
  mapfile -t todo < <(missing)
  if ! install "${todo[@]}"; then
    tail -n 30 "$log" >&2
    mapfile -t todo < <(missing)
    echo "setup: could not install: ${todo[*]} (apt-get's output above)" >&2
    rm -f "$log"
    exit 1
  fi
fi
rm -f "$log"
