#!/usr/bin/env bash
# The layer check (tools/layers.py) after its own tests (tools/layers_test.py);
# test.sh runs it right after the format check.
set -uo pipefail
cd "$(dirname "$0")/.."
if ! out=$(python3 tools/layers_test.py 2>&1); then
  printf '%s\n' "$out" >&2
  echo "the layer check's own tests failed" >&2
  exit 1
fi
python3 tools/layers.py
