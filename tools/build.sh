# Sourced by the README commands: configures (once) and builds.
build_win() {
  if [ ! -f build/win/CMakeCache.txt ]; then
    cmake -S . -B build/win -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.toolchain.cmake" >/dev/null
  fi
  cmake --build build/win -j"$(nproc)" -- --no-print-directory
}

build_native() {
  if [ ! -f build/native/CMakeCache.txt ]; then
    cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build build/native -j"$(nproc)" -- --no-print-directory
}

build_all() {
  echo "== building (Windows)"
  build_win
  echo "== building (native)"
  build_native
}
