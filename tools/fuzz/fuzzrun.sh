#!/usr/bin/env bash
# Runs one fuzz target of the fuzz tree: the one way both the tests (ctest's
# fuzz.NAME) and tools/fuzz.sh start a target, with its dictionary and every
# folder of its seeds.
#   fuzzrun.sh [--fresh] [--jobs N | --keep-going] EXE WORK FINDINGS DICT SEEDS...
# EXE is the target, WORK the folder libFuzzer writes new inputs into (never
# a folder of the checkout), FINDINGS the folder a failing input is written
# to, DICT the target's dictionary or "-" for none, SEEDS its seed folders
# (the corpus, then any folders of kept failing inputs; a missing one is
# left out). --fresh empties WORK first, so that a run costs the same
# however long earlier runs grew it. --jobs N runs N processes over WORK.
# --keep-going starts the target again after a finding, over the corpus
# grown so far, until its time is used up, so that one fault does not hide
# the others; every finding is written to FINDINGS, and the run fails if
# there was one. A seed or kept input that fails (the target fails before
# it starts fuzzing) ends it.
# HALVO_FUZZ_S is how long it fuzzes, in seconds (default 60); a run that
# has not ended two minutes after that is stopped and fails.
set -euo pipefail

fresh=
jobs=1
keep=
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1; shift ;;
    --jobs) jobs=$2; shift 2 ;;
    --keep-going) keep=1; shift ;;
    *) break ;;
  esac
done
[ $# -ge 5 ] || { echo "usage: fuzzrun.sh [--fresh] [--jobs N | --keep-going] EXE WORK FINDINGS DICT SEEDS..." >&2; exit 2; }
exe=$(realpath -m "$1") work=$(realpath -m "$2") findings=$(realpath -m "$3") dict=$4
[ "$dict" = - ] || dict=$(realpath -m "$dict")
shift 4
seconds=${HALVO_FUZZ_S:-60}
case "$seconds" in '' | *[!0-9]* | 0)
  echo "HALVO_FUZZ_S must be a whole number of seconds above 0 (it is \"$seconds\")" >&2
  exit 2 ;;
esac

[ -z "$fresh" ] || rm -rf "$work"
mkdir -p "$work" "$findings"
seeds=()
for s in "$@"; do [ -d "$s" ] && seeds+=("$(realpath "$s")"); done
args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
  -artifact_prefix="$findings/")
[ "$dict" = - ] || args+=(-dict="$dict")
if [ "$jobs" -gt 1 ]; then
  # Each process writes its log (fuzz-N.log) into the current folder: the
  # one that holds the corpora's folder (build/fuzz).
  cd "$(dirname "$(dirname "$work")")"
  args+=(-jobs="$jobs" -workers="$jobs")
fi
if [ -z "$keep" ]; then
  exec timeout -k 10 $((seconds + 120)) "$exe" "${args[@]}" "$work" "${seeds[@]}"
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
end=$((SECONDS + seconds))
rc=0
while [ $((left = end - SECONDS)) -gt 0 ]; do
  args[0]=-max_total_time=$left
  run=0
  timeout -k 10 $((left + 120)) "$exe" "${args[@]}" "$work" "${seeds[@]}" 2>&1 | tee "$log" || run=$?
  [ $run -ne 0 ] || break
  rc=1
  # libFuzzer says INITED once it has run the whole corpus and the seeds.
  grep -qE '[[:space:]]INITED[[:space:]]' "$log" || break
  echo "== fuzzing on after the finding, $((end - SECONDS)) s left"
done
exit $rc
