# Sourced by the README commands: configures (once) and builds.
# HALVO_BUILD names the build root (default build/): a tree of one's own
# for parallel work, with its own Wine prefix.
B=${HALVO_BUILD:-build}
build_win() {
  if [ ! -f "$B/win"/CMakeCache.txt ]; then
    cmake -S . -B "$B/win" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.toolchain.cmake" >/dev/null
  fi
  cmake --build "$B/win" -j"$(nproc)" -- --no-print-directory
}

build_native() {
  if [ ! -f "$B/native"/CMakeCache.txt ]; then
    cmake -S . -B "$B/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$B/native" -j"$(nproc)" -- --no-print-directory
}

build_all() {
  echo "== building (Windows)"
  build_win
  echo "== building (native)"
  build_native
}

# The Wine environment of a build root's programs (default: this tree's
# root $B): its own prefix, our own TWAIN source manager, no Mono or Gecko,
# and only the prefix's own printers (Wine would also take in every queue of
# a print server it can reach, so it is pointed at one that does not exist).
wine_env() {
  local root=${1:-$PWD/$B}
  export WINEPREFIX=$root/wineprefix WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="twain_32=n;mscoree,mshtml="
  export CUPS_SERVER=$root/no-print-server/cups.sock
}
