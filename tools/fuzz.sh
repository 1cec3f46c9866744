#!/usr/bin/env bash
# Runs one fuzz target of the fuzz tree for as long as asked.
#   tools/fuzz.sh TARGET [SECONDS]    fuzz (default 60 s); the corpus grows in
#                                     build/fuzz/corpus/TARGET
#   tools/fuzz.sh --crashes TARGET    runs the inputs kept in the target's
#                                     crashes/ folder and says which still fail
#   tools/fuzz.sh --list              the targets
# Builds the fuzz tree first. A finding is written to
# build/fuzz/findings/TARGET/ and printed with the command that reproduces it.
# HALVO_JOBS > 1 runs that many fuzzing processes over the one corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/build.sh

usage() {
  echo "usage: tools/fuzz.sh TARGET [SECONDS] | --crashes TARGET | --list" >&2
  exit 2
}
[ $# -ge 1 ] || usage
hold_build_lock tools/fuzz.sh "$@"

./tools/setup.sh
build_fuzz >/dev/null
list=$B/fuzz/fuzz-targets.txt

if [ "$1" = --list ]; then
  cut -d' ' -f1 "$list"
  exit 0
fi

mode=fuzz
if [ "$1" = --crashes ]; then
  mode=crashes
  shift
  [ $# -ge 1 ] || usage
fi
name=$1
seconds=${2:-60}
case "$seconds" in '' | *[!0-9]*) usage ;; esac
seeds=$(awk -v n="$name" '$1 == n { print $2 }' "$list")
if [ -z "$seeds" ]; then
  echo "no fuzz target \"$name\"; the targets are: $(cut -d' ' -f1 "$list" | tr '\n' ' ')" >&2
  exit 2
fi
exe=$B/fuzz/bin/fuzz_$name

if [ $mode = crashes ]; then
  # The crashes folder lies beside the corpus folder of the target's module.
  dir=$(dirname "$(dirname "$seeds")")/crashes/$name
  [ -d "$dir" ] || { echo "no crashes kept for $name ($dir)"; exit 0; }
  failing=0
  for f in "$dir"/*; do
    [ -f "$f" ] || continue
    if "$exe" "$f" >"$B/fuzz/last-replay.log" 2>&1; then
      echo "passes now: $f"
    else
      failing=$((failing + 1))
      echo "still fails: $f"
      grep -m1 -E 'ERROR|runtime error|^[a-z]+: ' "$B/fuzz/last-replay.log" | sed 's/^/    /' || true
    fi
  done
  [ $failing -eq 0 ]
  exit
fi

work=$B/fuzz/corpus/$name
findings=$B/fuzz/findings/$name
mkdir -p "$work" "$findings"
before=$(find "$findings" -type f | wc -l)
echo "== fuzzing $name for $seconds s ($JOBS process(es)); corpus $work"
rc=0
if [ "$JOBS" -gt 1 ]; then
  # Each process writes its log (fuzz-N.log) into the current folder.
  (cd "$B/fuzz" && "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -jobs="$JOBS" -workers="$JOBS" "$work" "$seeds") || rc=$?
else
  "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$findings/" \
    "$work" "$seeds" || rc=$?
fi
echo "== corpus: $(find "$work" -type f | wc -l) inputs"
if [ "$(find "$findings" -type f | wc -l)" -gt "$before" ] || [ $rc -ne 0 ]; then
  echo "== findings of $name (reproduce with: $exe FILE):"
  find "$findings" -type f -printf '%T@ %p\n' | sort -n | cut -d' ' -f2- | sed 's/^/   /'
  exit 1
fi
echo "== no findings"
