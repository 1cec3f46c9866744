#!/usr/bin/env bash
# Runs the Windows build's tests under Wine, with one wineserver kept alive for
# the whole run and ended afterwards (only this prefix's).
set -uo pipefail
build=$1; shift
export WINEPREFIX=$build/wineprefix WINEARCH=win32 WINEDEBUG=-all
wineserver -p
# Start Wine's own long-lived processes now, away from ctest's pipes: a
# process that inherited a test's output pipe would keep ctest waiting.
wine cmd /c exit >/dev/null 2>&1 </dev/null
ctest --test-dir "$build/win" -j"$(nproc)" --output-on-failure --timeout 300 "$@"
rc=$?
wineserver -k
exit $rc
