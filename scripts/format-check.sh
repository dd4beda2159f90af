#!/usr/bin/env bash
# Checks that every C++ source of the project is laid out as .clang-format says; prints each file
# that differs with its first differing lines and exits non-zero when there is one.
# Usage: scripts/format-check.sh [--fix]   (--fix rewrites the files in place instead)
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$format" ]; then
  echo "clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' 2>/dev/null ||
                     find include src hostdb host tests bench fuzz -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = --fix ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
bad=0
for f in "${files[@]}"; do
  if ! out=$("$format" --dry-run -Werror "$f" 2>&1); then
    bad=$((bad + 1))
    echo "$out" | head -n 6
  fi
done
if [ "$bad" -gt 0 ]; then
  echo "$bad file(s) differ from .clang-format: scripts/format-check.sh --fix lays them out" >&2
  exit 1
fi
echo "${#files[@]} files laid out as .clang-format says"
