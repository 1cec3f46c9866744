#!/bin/sh
# The rules of the tests' Wine wrapper (cmake/wine-run.sh.in, configured as
# build/win/wine-run.sh), over a stand-in for wine that ends each run as a
# plan says: which runs pass, which crashes and hangs are run again, what the
# crash log says, and that a program's own exit code 139 is no crash of Wine.
#   test_winerun.sh WRAPPER
set -u
wrapper=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/winerun-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
# The stand-in: the next word of the plan says how this run ends.
#   pass      gtest's pass line, exit code 0
#   passsegv  the pass line, then a segmentation fault
#   segv      a segmentation fault before any pass line
#   pass139   the pass line, then the program's own exit code 139
#   passhang  the pass line, then no end (the wrapper stops it)
#   passlinger  the pass line and exit code 0, leaving a process behind that
#             holds the output and errors it was given
cat >"$scratch/bin/wine" <<'STANDIN'
#!/bin/sh
set -- $(cat "$PLAN")
step=$1; shift
echo "$@" >"$PLAN"
echo "$step" >>"$PLAN.runs"
case "$step" in
  pass) echo "[  PASSED  ] 3 tests."; exit 0 ;;
  passsegv) echo "[  PASSED  ] 3 tests."; kill -SEGV $$ ;;
  segv) kill -SEGV $$ ;;
  pass139) echo "[  PASSED  ] 3 tests."; exit 139 ;;
  passhang) echo "[  PASSED  ] 3 tests."; exec sleep 60 ;;
  passlinger) echo "[  PASSED  ] 3 tests."; sleep 20 & echo $! >"$PLAN.linger"; exit 0 ;;
esac
exit 99
STANDIN
chmod +x "$scratch/bin/wine"
ulimit -c 0

failures=0
# check PLAN RC RUNS LOG [ARG]: the wrapper over PLAN ends with RC after RUNS
# runs and leaves LOG (the crash log's lines, "" for none).
check() {
  plan=$1 want_rc=$2 want_runs=$3 want_log=$4 arg=${5:-x}
  export PLAN="$scratch/plan" HALVO_WINE_CRASH_LOG="$scratch/crashes.log"
  echo "$plan" >"$PLAN"
  rm -f "$PLAN.runs" "$HALVO_WINE_CRASH_LOG"
  PATH="$scratch/bin:$PATH" "$wrapper" prog.exe "$arg" >"$scratch/out" 2>&1
  rc=$?
  runs=$(wc -l <"$PLAN.runs")
  log=$(cat "$HALVO_WINE_CRASH_LOG" 2>/dev/null)
  if [ "$rc" -ne "$want_rc" ] || [ "$runs" -ne "$want_runs" ] || [ "$log" != "$want_log" ]; then
    printf 'FAILED: plan "%s": exit %s after %s runs, log "%s" (wanted %s after %s, "%s")\n' \
      "$plan" "$rc" "$runs" "$log" "$want_rc" "$want_runs" "$want_log"
    sed 's/^/    /' "$scratch/out"
    failures=$((failures + 1))
  fi
}

check "pass" 0 1 ""
check "passsegv pass" 0 2 "flake: prog.exe x"
check "passsegv passsegv pass" 0 3 "flake: prog.exe x"
check "passsegv passsegv passsegv" 139 3 "failed: prog.exe x"
check "passsegv segv" 139 2 "failed: prog.exe x"
check "segv pass" 139 1 "failed: prog.exe x"
# The program's own 139 fails at once, not run again and no crash of Wine.
check "pass139 pass" 139 1 ""
# A process that does not end once its tests have passed is stopped and run
# again, as a crash at the end is; one that keeps hanging fails.
export HALVO_WINE_HANG_SECONDS=1
check "passhang pass" 0 2 "flake: prog.exe x"
check "passhang passhang passhang" 124 3 "failed: prog.exe x"
check "passhang segv" 139 2 "failed: prog.exe x"
grep -q '^\[  PASSED  \] 3 tests\.$' "$scratch/out" || {
  echo "FAILED: the output of a stopped run was not passed on"
  failures=$((failures + 1))
}
# A process the program leaves behind holds the wrapper's pipes, not those
# of whoever reads the wrapper's output (ctest, which would wait for it): the
# run ends when the program does.
export PLAN="$scratch/plan"
echo "passlinger" >"$PLAN"
rm -f "$PLAN.runs" "$PLAN.linger"
start=$(date +%s)
{
  PATH="$scratch/bin:$PATH" "$wrapper" prog.exe x
  echo "$?" >"$scratch/lingerrc"
} 2>&1 | cat >"$scratch/out"
took=$(($(date +%s) - start))
[ -f "$PLAN.linger" ] && kill "$(cat "$PLAN.linger")" 2>/dev/null
if [ "$(cat "$scratch/lingerrc")" != 0 ] || [ "$took" -gt 8 ]; then
  echo "FAILED: a process left behind: exit $(cat "$scratch/lingerrc") after $took s (wanted 0, at once)"
  sed "s/^/    /" "$scratch/out"
  failures=$((failures + 1))
fi
# The log keeps the command line as it was (dash's echo would end the line
# at "\c" and join the next entry to it).
check "passsegv pass" 0 2 'flake: prog.exe a\cb\n' 'a\cb\n'

if [ $failures -ne 0 ]; then
  echo "$failures cases of the Wine wrapper failed"
  exit 1
fi
echo "the Wine wrapper's rules hold"
