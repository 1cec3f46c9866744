#!/bin/sh
# The rules of the tests' Wine wrapper (cmake/wine-run.sh.in, configured as
# build/win/wine-run.sh), over a stand-in for wine that ends each run as a
# plan says: which runs pass, which crashes and hangs are run again, what the
# crash log says, and that a program's own exit code 139 is no crash of Wine.
#   test_winerun.sh WRAPPER
set -u
wrapper=$1
# What a run of tools/wine-tests.sh gives every test is set here by each case.
unset HALVO_WINE_SLOTS HALVO_WINE_LOCALE HALVO_WINE_OWN_PREFIX HALVO_WINE_CASES_FILE HALVO_WINEPREFIX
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
#   quiet     no output, exit code 0 (an empty test listing, too)
#   list      a test listing of two cases
#   ran2      gtest's count line of two tests run, the pass line, code 0
# Each run also writes where it ran (DISPLAY and WINEPREFIX) to PLAN.where.
cat >"$scratch/bin/wine" <<'STANDIN'
#!/bin/sh
set -- $(cat "$PLAN")
step=$1; shift
echo "$@" >"$PLAN"
echo "$step" >>"$PLAN.runs"
echo "${DISPLAY:-} $WINEPREFIX" >>"$PLAN.where"
[ ! -f "$WINEPREFIX/system.reg" ] || cat "$WINEPREFIX/system.reg" >>"$PLAN.where"
[ -z "${HOLD:-}" ] || sleep "$HOLD"
case "$step" in
  quiet) exit 0 ;;
  list) printf 'Suite.\n  A\n  B\n'; exit 0 ;;
  ran2) echo "[==========] 2 tests from 1 test suite ran. (5 ms total)"; echo "[  PASSED  ] 2 tests."; exit 0 ;;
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
# The wineserver of a prefix of its own is ended after the run.
cat >"$scratch/bin/wineserver" <<'STANDIN'
#!/bin/sh
echo "wineserver $* $WINEPREFIX" >>"$PLAN.where"
STANDIN
chmod +x "$scratch/bin/wineserver"
ulimit -c 0

failures=0
# check PLAN RC RUNS LOG [ARG]: the wrapper over PLAN ends with RC after RUNS
# runs and leaves LOG (the crash log's lines, "" for none).
check() {
  plan=$1 want_rc=$2 want_runs=$3 want_log=$4 arg=${5:-x}
  export PLAN="$scratch/plan" HALVO_WINE_CRASH_LOG="$scratch/crashes.log"
  echo "$plan" >"$PLAN"
  rm -f "$PLAN.runs" "$PLAN.where" "$HALVO_WINE_CRASH_LOG"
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
# A re-run after a crash passes only with gtest's pass line, not on its exit
# code alone.
check "passsegv quiet" 1 2 "failed: prog.exe x"
# A process that does not end once its tests have passed is stopped and
# fails: its own exit may be what hangs, which a second run would hide.
export HALVO_WINE_HANG_SECONDS=1
check "passhang pass" 124 1 "failed: prog.exe x"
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
# A test listing that names no test fails, so that ctest's discovery keeps
# no empty list; one that names tests passes.
check "quiet" 1 1 "" --gtest_list_tests
check "list" 0 1 "" --gtest_list_tests
# A run of all of a program's tests ran as many as ctest's single cases of
# it (its discovered tests file, disabled cases left out).
cases=$scratch/cases.cmake
printf '%s\n' ' add_test( [=[S.A]=] p) ' ' add_test( [=[S.B]=] p) ' ' add_test( [=[S.DISABLED_C]=] p) ' \
  'set_tests_properties( [=[S.DISABLED_C]=] PROPERTIES DISABLED TRUE)' >"$cases"
export HALVO_WINE_CASES_FILE=$cases
check "ran2" 0 1 ""
printf '%s\n' 'add_test( [=[S.A]=] p)' 'add_test( [=[S.B]=] p)' 'add_test( [=[S.C]=] p)' >"$cases"
check "ran2" 1 1 ""
: >"$cases"
check "ran2" 1 1 ""
HALVO_WINE_CASES_FILE=$scratch/none.cmake
check "ran2" 1 1 ""
unset HALVO_WINE_CASES_FILE

# A pool of slots (a display and a prefix each): a run takes a slot that no
# other run holds, and keeps it for its re-runs.
pool=$scratch/pool
mkdir -p "$pool" "$scratch/p1" "$scratch/p2"
echo 2 >"$pool/count"
printf 'DISPLAY=:71\nWINEPREFIX=%s\n' "$scratch/p1" >"$pool/1.env"
printf 'DISPLAY=:72\nWINEPREFIX=%s\n' "$scratch/p2" >"$pool/2.env"
export HALVO_WINE_SLOTS=$pool
flock "$pool/1.lock" sleep 3 &
holder=$!
sleep 0.5
check "passsegv pass" 0 2 "flake: prog.exe x"
if [ "$(cat "$PLAN.where")" != "$(printf ':72 %s\n:72 %s' "$scratch/p2" "$scratch/p2")" ]; then
  echo "FAILED: with slot 1 held, both runs should have taken slot 2; they ran in:"
  sed 's/^/    /' "$PLAN.where"
  failures=$((failures + 1))
fi
wait "$holder"
# Two runs at once take two slots.
echo pass >"$PLAN"
rm -f "$PLAN.where"
HOLD=2 PATH="$scratch/bin:$PATH" "$wrapper" a.exe >/dev/null 2>&1 &
first=$!
sleep 0.5
echo pass >"$PLAN"
PATH="$scratch/bin:$PATH" "$wrapper" b.exe >/dev/null 2>&1
wait "$first"
if [ "$(sort "$PLAN.where" | cut -d' ' -f1 | tr '\n' ' ')" != ":71 :72 " ]; then
  echo "FAILED: two runs at once should have taken slots 1 and 2; they ran in:"
  sed 's/^/    /' "$PLAN.where"
  failures=$((failures + 1))
fi
unset HALVO_WINE_SLOTS

# A run under another locale than the prefix's runs in a copy of the prefix,
# removed after the run (its wineserver ended first); the prefix itself is
# untouched. So does one that asks for it.
base=$scratch/base/prefix
mkdir -p "$base"
echo "the prefix's registry" >"$base/system.reg"
for how in locale ask; do
  rm -f "$PLAN.where"
  echo pass >"$PLAN"
  if [ $how = locale ]; then
    HALVO_WINE_LOCALE="|||" LC_ALL= LC_CTYPE= LC_MESSAGES= LANG=ja_JP.UTF-8 HALVO_WINEPREFIX=$base PATH="$scratch/bin:$PATH" \
      "$wrapper" prog.exe >"$scratch/out" 2>&1
  else
    HALVO_WINE_OWN_PREFIX=1 HALVO_WINEPREFIX=$base PATH="$scratch/bin:$PATH" "$wrapper" prog.exe >"$scratch/out" 2>&1
  fi
  rc=$?
  ran_in=$(head -n 1 "$PLAN.where" | cut -d' ' -f2)
  if [ $rc -ne 0 ] || [ "$ran_in" = "$base" ] || [ -e "$ran_in" ] ||
    ! grep -q "^the prefix's registry$" "$PLAN.where" || ! grep -q "^wineserver -k $ran_in$" "$PLAN.where" ||
    [ "$(ls "$scratch/base")" != prefix ]; then
    echo "FAILED: a run asking for a prefix of its own ($how): exit $rc, ran in \"$ran_in\""
    sed 's/^/    /' "$PLAN.where" "$scratch/out"
    ls "$scratch/base"
    failures=$((failures + 1))
  fi
done
rm -f "$PLAN.where"
echo pass >"$PLAN"
HALVO_WINE_LOCALE="|||" LC_ALL= LC_CTYPE= LC_MESSAGES= LANG= HALVO_WINEPREFIX=$base PATH="$scratch/bin:$PATH" "$wrapper" prog.exe >/dev/null 2>&1
if [ "$(head -n 1 "$PLAN.where" | cut -d' ' -f2)" != "$base" ]; then
  echo "FAILED: a run under the prefix's own locale ran elsewhere"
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
