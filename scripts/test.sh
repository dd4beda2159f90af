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
  # A few more jobs than cores: several tests spend much of their time waiting on a lock or a
  # child process.
  (cd "$dir" && ctest --output-on-failure -j "$(( $(nproc) + 2 ))" --timeout 900)
  if [ "$v" = asan ]; then
    echo "== fuzzing (asan) =="
    QORTA_FUZZ_BUILD=$dir scripts/fuzz.sh "${QORTA_FUZZ_SECONDS:-10}"
  fi
done
