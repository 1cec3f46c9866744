#!/bin/sh
# The print sink of the test and demo printers. Wine's spooler runs it once
# per job, with the job's PostScript on its input and the output directory as
# its argument. Each job gets a folder of its own (job-1, job-2, ...) with the
# PostScript, one PNG per page and the page text with its positions
# (ghostscript's txtwrite); "done" is written last, so that a reader never
# takes half a job. A rendering that fails leaves the job without pictures:
# the job itself has printed.
out=$1
[ -n "$out" ] || exit 1
mkdir -p "$out" || exit 1
n=1
# mkdir claims a number atomically, also against a second job at the same time.
while ! mkdir "$out/job-$n" 2>/dev/null; do
  n=$((n + 1))
  [ "$n" -le 100000 ] || exit 1
done
dir=$out/job-$n
cat > "$dir/job.ps" || exit 1
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile="$dir/page-%d.png" \
  "$dir/job.ps" >/dev/null 2>&1
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -dTextFormat=0 -sOutputFile="$dir/text.xml" \
  "$dir/job.ps" >/dev/null 2>&1
: > "$dir/done"
exit 0
