#!/usr/bin/env bash
# Installs what is missing, builds both builds and runs every test.
# Extra arguments go to ctest (for example: ./test.sh -R Units).
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD

./tools/setup.sh
. tools/build.sh
build_all

jobs=$(nproc)
rc=0
echo "== native tests"
ctest --test-dir "$B/native" -j"$jobs" --output-on-failure --timeout 300 "$@" || rc=1

echo "== Windows tests (Wine, Xvfb)"
tools/wineprefix.sh "$top/$B/wineprefix"
xvfb-run -a -s "-screen 0 1600x1200x24" tools/wine-tests.sh "$top/$B" "$@" || rc=1

[ $rc -eq 0 ] && echo "== all tests passed" || echo "== some tests FAILED"
exit $rc
