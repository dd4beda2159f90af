#!/usr/bin/env bash
# Runs each libFuzzer executable for N seconds, starting from its committed corpus in
# fuzz/corpus/<name>/. The fuzzers are part of the sanitizer build (scripts/build.sh asan, clang,
# build-asan/); QORTA_FUZZ_BUILD names an already built one (the test command passes its own).
# New inputs go to <build>/fuzz-work/<name>/ and crashing inputs to <build>/fuzz-artifacts/; the
# script exits non-zero when any fuzzer crashed.
# Usage: scripts/fuzz.sh [SECONDS_PER_FUZZER] [NAME...]   (default: 15 seconds, every fuzzer)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
shift || true
dir=${QORTA_FUZZ_BUILD:-}
if [ -z "$dir" ]; then
  scripts/install-deps.sh
  dir=$(scripts/build.sh asan | tail -n 1)
fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do n=$(basename "$f" .cpp); names+=("${n#fuzz_}"); done
fi
mkdir -p "$dir/fuzz-artifacts"
failed=()
for n in "${names[@]}"; do
  echo "== fuzz_$n (${seconds}s) =="
  mkdir -p "$dir/fuzz-work/$n"
  if ! QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false' ASAN_OPTIONS=detect_leaks=0 \
      "$dir/fuzzers/fuzz_$n" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$dir/fuzz-artifacts/$n-" "$dir/fuzz-work/$n" "fuzz/corpus/$n" \
      >"$dir/fuzz-work/$n.log" 2>&1; then
    failed+=("$n")
    tail -n 40 "$dir/fuzz-work/$n.log"
  fi
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$dir/fuzz-work/$n.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzers that crashed: ${failed[*]} (inputs in $dir/fuzz-artifacts/)" >&2
  exit 1
fi
echo "no fuzzer crashed"
