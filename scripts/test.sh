#!/usr/bin/env bash
# The whole test suite: installs what it needs, builds, runs every test.
# Usage: scripts/test.sh [release|asan|all]   (default: release)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
variants=${1:-release}
[ "$variants" = all ] && variants="release asan"
for v in $variants; do
  dir=$(scripts/build.sh "$v" | tail -n 1)
  echo "== tests ($v) =="
  (cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
done
