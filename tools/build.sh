# Sourced by the README commands and the tools: configures and builds the
# trees of one build root.
#
# HALVO_BUILD names the build root (default build/ of the checkout; relative
# to the checkout or absolute): a root of one's own for parallel work, with
# its own trees and Wine prefix. After sourcing, B is its absolute path and
# CHECKOUT the checkout's.
# HALVO_JOBS caps the parallelism of builds and tests (default: nproc).
CHECKOUT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
B=${HALVO_BUILD:-build}
case "$B" in /*) ;; *) B=$CHECKOUT/$B ;; esac
B=${B%/}

JOBS=${HALVO_JOBS:-$(nproc)}
case "$JOBS" in '' | *[!0-9]* | 0)
  echo "HALVO_JOBS must be a whole number above 0 (it is \"$JOBS\")" >&2
  exit 2 ;;
esac

# configure_tree TREE [cmake options]: configures the tree unless it holds a
# completed configuration (a stamp written after success). A configuration
# that fails leaves no cache behind, so the next run starts it afresh.
configure_tree() {
  local tree=$1; shift
  local stamp=$tree/.halvo-configured
  [ -f "$stamp" ] && [ -f "$tree/CMakeCache.txt" ] && return 0
  mkdir -p "$tree"
  local log=$tree/configure.log
  if ! cmake -S . -B "$tree" "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    rm -f "$tree/CMakeCache.txt"
    echo "configuring $tree failed (all of its output is in $log); the next run configures it again" >&2
    return 1
  fi
  touch "$stamp"
}

build_tree() {
  cmake --build "$1" -j"$JOBS" -- --no-print-directory
}

build_win() {
  configure_tree "$B/win" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.toolchain.cmake" &&
    build_tree "$B/win"
}

build_native() {
  configure_tree "$B/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo && build_tree "$B/native"
}

# The tile cache's thread test under ThreadSanitizer (native).
build_tsan() {
  configure_tree "$B/tsan" -DHALVO_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo && build_tree "$B/tsan"
}

# The benchmark tree: native Release without the sanitizers, every target
# (the tests too, so that the tree builds as the benchmarks' figures need it);
# test.sh runs each benchmark for a moment (ctest label "bench").
build_bench() {
  configure_tree "$B/bench" -DCMAKE_BUILD_TYPE=Release -DHALVO_SANITIZE=OFF && build_tree "$B/bench"
}

# The fuzz targets (clang, libFuzzer, 32-bit; see tools/NOTES.md, Fuzzing).
build_fuzz() {
  configure_tree "$B/fuzz" -DHALVO_FUZZ=ON && build_tree "$B/fuzz"
}

# phase NAME COMMAND...: runs a step and prints and keeps how long it took;
# phase_summary prints every step's time and the total since the first.
PHASES=()
phase() {
  local name=$1; shift
  local start=$EPOCHREALTIME rc=0
  [ -n "${PHASE_START:-}" ] || PHASE_START=$start
  echo "== $name"
  "$@" || rc=$?
  local took
  took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
  PHASES+=("$(printf '%-34s %7s s%s' "$name" "$took" "$([ $rc -eq 0 ] || echo "  (failed)")")")
  echo "== $name: $took s"
  return $rc
}

phase_summary() {
  echo "== times"
  local line
  for line in "${PHASES[@]}"; do echo "   $line"; done
  [ -n "${PHASE_START:-}" ] &&
    printf '   %-34s %7s s\n' total "$(awk -v a="$PHASE_START" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')"
}

# hold_build_lock SCRIPT [ARGS]: runs the calling script again with bash
# (SCRIPT its path in the checkout, then the caller's "$@") holding a lock
# on its build root, so that a second test.sh, run.sh or tools/fuzz.sh on
# the same root is refused at once while runs on other roots go on. ($0
# would not do: it names the script as it was started, relative to a folder
# the caller has left, or to be found on PATH.) The lock's descriptor is
# closed for the script, so that a process it leaves behind (a wineserver
# ending late) holds no lock.
hold_build_lock() {
  [ "${HALVO_LOCK_HELD:-}" = "$B" ] && return 0
  local script=$CHECKOUT/$1; shift
  mkdir -p "$B"
  local rc=0
  HALVO_LOCK_HELD=$B flock -n -o -E 75 "$B/.halvo-lock" "$BASH" "$script" "$@" || rc=$?
  if [ $rc -eq 75 ]; then
    echo "the build root $B is in use by another run of test.sh, run.sh or tools/fuzz.sh: wait for it to end, or give this run a root of its own (HALVO_BUILD=...)" >&2
  fi
  exit $rc
}

# The Wine environment of a build root's programs (default: HALVO_WINE_ROOT,
# or else this root, $B): its own prefix, our own TWAIN source manager, no
# Mono or Gecko, and only the prefix's own printers (Wine would also take in
# every queue of a print server it can reach, so it is pointed at one that
# does not exist). run.sh names the demo's folder, whose prefix is its own.
wine_env() {
  local root=${1:-${HALVO_WINE_ROOT:-$B}}
  export WINEPREFIX=$root/wineprefix WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="twain_32=n;mscoree,mshtml="
  export CUPS_SERVER=$root/no-print-server/cups.sock
}
