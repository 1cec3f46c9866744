#!/usr/bin/env bash
# Runs the fuzz targets of the fuzz tree for as long as asked.
#   tools/fuzz.sh TARGET [SECONDS]    fuzzes one target (default HALVO_FUZZ_S,
#                                     else 60 s) from its seeds after its
#                                     kept failing inputs; its corpus grows
#                                     in build/fuzz/corpus/TARGET
#   tools/fuzz.sh --long [TARGET...]  the long run: every target (or those
#                                     named) for HALVO_FUZZ_S seconds each
#                                     (default 600), HALVO_JOBS of them at a
#                                     time, each going on after a finding,
#                                     then a line a target: its result,
#                                     coverage, corpus and findings. Run it
#                                     before closing work that changes a
#                                     parser, a codec or a fast road.
#   tools/fuzz.sh --crashes TARGET    runs the target's kept failing inputs
#                                     (crashes/TARGET beside its seeds and in
#                                     tools/fuzz/crashes) and says which
#                                     still fail
#   tools/fuzz.sh --list              the targets
# Builds the fuzz tree first. Every run goes through tools/fuzz/fuzzrun.sh
# with the target's dictionary and seeds, as the tests do. A finding is
# written to build/fuzz/findings/TARGET/ and printed with the command that
# reproduces it; keep it as that target's seed (tools/NOTES.md, Fuzzing).
# One target with HALVO_JOBS > 1 runs that many processes over its corpus.
# Nothing is allowed here that a test's ALLOW lets pass, unless
# HALVO_FUZZ_ALLOW says so.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/build.sh

usage() {
  echo "usage: tools/fuzz.sh TARGET [SECONDS] | --long [TARGET...] | --crashes TARGET | --list" >&2
  exit 2
}
[ $# -ge 1 ] || usage
hold_build_lock tools/fuzz.sh "$@"

./tools/setup.sh
build_fuzz >/dev/null
# A line a target: name, executable, dictionary ("-" for none), seeds, then
# the folders of kept failing inputs (cmake/Modules.cmake, halvo_add_fuzzer).
list=$B/fuzz/fuzz-targets.txt
runner=tools/fuzz/fuzzrun.sh

targets() { cut -d' ' -f1 "$list"; }
entry() {
  local e
  e=$(awk -v n="$1" '$1 == n' "$list")
  if [ -z "$e" ]; then
    echo "no fuzz target \"$1\"; the targets are: $(targets | tr '\n' ' ')" >&2
    exit 2
  fi
  echo "$e"
}

# fuzz_one NAME LOG [seeds]: one target for HALVO_FUZZ_S seconds over its
# corpus in the build tree, from its seeds and kept failing inputs (only the
# seeds when asked); 0 when it found nothing.
fuzz_one() {
  local name=$1 log=$2 exe dict seeds kept before rc=0
  read -r _ exe dict seeds kept < <(entry "$name")
  [ "${3:-}" != seeds ] || kept=
  local work=$B/fuzz/corpus/$name findings=$B/fuzz/findings/$name
  mkdir -p "$findings"
  before=$(findings_count "$findings")
  # shellcheck disable=SC2086
  "$runner" ${FUZZ_ONE_MODE:---jobs 1} "$exe" "$work" "$findings" "$dict" "$seeds" $kept >"$log" 2>&1 || rc=$?
  [ "$(findings_count "$findings")" -eq "$before" ] && [ $rc -eq 0 ]
}

# replay NAME: runs the target's kept failing inputs one by one, prints
# "passes now" or "still fails" for each and answers how many still fail.
replay() {
  local exe kept failing=0 f dir
  read -r _ exe _ _ kept < <(entry "$1")
  for dir in $kept; do
    for f in "$dir"/*; do
      [ -f "$f" ] || continue
      if "$exe" "$f" >"$B/fuzz/replay-$1.log" 2>&1; then
        echo "passes now: $f"
      else
        failing=$((failing + 1))
        echo "still fails: $f"
        grep -m1 -E 'ERROR|runtime error|fuzz check failed|^[a-z]+: ' "$B/fuzz/replay-$1.log" | sed 's/^/    /' || true
      fi
    done
  done
  return $failing
}

# The inputs libFuzzer kept as findings; a slow-unit- file only says that an
# input took long on a loaded machine.
findings_count() { find "$1" -type f ! -name 'slow-unit-*' 2>/dev/null | wc -l; }
findings_of() {
  find "$B/fuzz/findings/$1" -type f ! -name 'slow-unit-*' -printf '%T@ %p\n' | sort -n | cut -d' ' -f2- |
    sed 's/^/   /'
}

case "$1" in
  --list)
    targets
    exit 0
    ;;
  --crashes)
    [ $# -eq 2 ] || usage
    entry "$2" >/dev/null
    failing=0
    out=$(replay "$2") || failing=$?
    [ -n "$out" ] && echo "$out" || echo "no failing inputs kept for $2"
    [ $failing -eq 0 ]
    exit
    ;;
  --long)
    shift
    export HALVO_FUZZ_S=${HALVO_FUZZ_S:-600}
    names=("$@")
    [ ${#names[@]} -gt 0 ] || mapfile -t names < <(targets)
    for n in "${names[@]}"; do entry "$n" >/dev/null; done
    logs=$B/fuzz/long
    rm -rf "$logs"
    mkdir -p "$logs"
    echo "== the long run: ${#names[@]} targets, $HALVO_FUZZ_S s each, $JOBS at a time; logs in $logs"
    start=$EPOCHREALTIME
    # A pool of JOBS runs; each writes NAME.rc when it ends.
    running=0
    for n in "${names[@]}"; do
      if [ $running -ge "$JOBS" ]; then
        wait -n || true
        running=$((running - 1))
      fi
      (
        # The kept failing inputs are run one by one first; the fuzzing
        # starts from the seeds, so that a fault not yet mended leaves the
        # target its time.
        findings_count "$B/fuzz/findings/$n" >"$logs/$n.before"
        kept=0
        replay "$n" >"$logs/$n.kept" || kept=$?
        echo $kept >"$logs/$n.kept-failing"
        rc=0
        FUZZ_ONE_MODE=--keep-going fuzz_one "$n" "$logs/$n.log" seeds || rc=1
        [ $kept -eq 0 ] || rc=1
        echo $rc >"$logs/$n.rc"
      ) &
      running=$((running + 1))
    done
    wait || true
    failed=0
    printf '== %-14s %-8s %6s %6s %8s %8s  %s\n' target result cov ft corpus findings "kept inputs failing"
    for n in "${names[@]}"; do
      # libFuzzer's last status line: "#N DONE cov: C ft: F corp: K/...".
      stats=$(grep -E '^#[0-9]+' "$logs/$n.log" | tail -n 1 || true)
      cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$stats")
      ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$stats")
      corpus=$(find "$B/fuzz/corpus/$n" -type f | wc -l)
      count=$(($(findings_count "$B/fuzz/findings/$n") - $(cat "$logs/$n.before")))
      result=passed
      if [ "$(cat "$logs/$n.rc" 2>/dev/null || echo 1)" != 0 ]; then
        result=FAILED
        failed=$((failed + 1))
      fi
      printf '   %-14s %-8s %6s %6s %8s %8s  %s\n' "$n" "$result" "${cov:--}" "${ft:--}" "$corpus" "$count" \
        "$(cat "$logs/$n.kept-failing")"
    done
    echo "== $(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }') s in all"
    if [ $failed -gt 0 ]; then
      for n in "${names[@]}"; do
        [ "$(cat "$logs/$n.rc")" = 0 ] && continue
        echo "== $n failed (log: $logs/$n.log; reproduce with: $B/fuzz/bin/fuzz_$n FILE):"
        grep -E 'ERROR|runtime error|fuzz check failed|^[a-z]+: ' "$logs/$n.log" | sort | uniq -c | sed 's/^/    /' || true
        findings_of "$n"
        grep -A1 '^still fails' "$logs/$n.kept" | sed 's/^/   /' || true
      done
      exit 1
    fi
    echo "== no findings"
    exit 0
    ;;
  -*) usage ;;
esac

[ $# -le 2 ] || usage
name=$1
export HALVO_FUZZ_S=${2:-${HALVO_FUZZ_S:-60}}
entry "$name" >/dev/null
# As in the long run: the kept failing inputs one by one, then the fuzzing
# from the seeds.
rc=0
replay "$name" || rc=1
echo "== fuzzing $name for $HALVO_FUZZ_S s ($JOBS process(es)); corpus $B/fuzz/corpus/$name"
FUZZ_ONE_MODE="--jobs $JOBS" fuzz_one "$name" /dev/stderr seeds || rc=1
echo "== corpus: $(find "$B/fuzz/corpus/$name" -type f | wc -l) inputs"
if [ $rc -ne 0 ]; then
  echo "== findings of $name (reproduce with: $B/fuzz/bin/fuzz_$name FILE):"
  findings_of "$name"
  exit 1
fi
echo "== no findings"
