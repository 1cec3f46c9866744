#!/usr/bin/env bash
# The C and C++ files of the repository (tracked or new, not ignored: never
# the build trees) as clang-format writes them with the repository's
# .clang-format. The suffixes are those CMake compiles as C or C++ (the
# languages the top CMakeLists enables) and those of headers. The resource
# scripts (.rc) are left alone: they are not C, and clang-format joins their
# STRINGTABLE and DIALOG lines into one.
#   tools/format.sh [PATH...]        checks; lists every file that differs
#   tools/format.sh --fix [PATH...]  rewrites those files
# PATHs (files or folders) narrow it; without them it takes every file.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=
if [ "${1:-}" = --fix ]; then
  fix=1
  shift
fi
command -v clang-format >/dev/null || { echo "format: clang-format is missing (tools/setup.sh installs it)" >&2; exit 2; }

# C: .c. C++: .cpp .cc .cxx .c++ .C. Headers: .h .hh .hpp .hxx .h++ .H, and
# the included template and inline parts .inl .ipp .tpp .txx.
suffixes='\.(c|cpp|cc|cxx|c\+\+|C|h|hh|hpp|hxx|h\+\+|H|inl|ipp|tpp|txx)$'
files=()
missing=()
while IFS= read -r f; do
  if [ -f "$f" ]; then files+=("$f"); else missing+=("$f"); fi
done < <(git ls-files --cached --others --exclude-standard -- "$@" | grep -E "$suffixes" | sort -u)
# A tracked file deleted in the work tree is said, not passed over.
for f in "${missing[@]}"; do echo "format: $f is tracked but not in the work tree" >&2; done
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no C or C++ files under ${*:-the repository}" >&2
  exit 2
fi

if [ -n "$fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" clang-format -i --style=file
  echo "format: ${#files[@]} files formatted"
  exit 0
fi

# Each file against clang-format's output for it.
differ=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$(nproc)" sh -c 'clang-format --style=file "$0" | cmp -s - "$0" || echo "$0"' | sort)
if [ -n "$differ" ]; then
  n=$(echo "$differ" | wc -l)
  echo "format: $n of ${#files[@]} files are not as clang-format writes them:"
  echo "$differ" | sed 's/^/   /'
  echo "format: run   tools/format.sh --fix${*:+ $*}   to format them"
  exit 1
fi
echo "format: ${#files[@]} files checked, all formatted"
