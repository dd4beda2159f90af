#!/usr/bin/env bash
# The benchmarks: builds the release variant into build/, then runs every scenario in one process
# and prints one line per scenario, "name: ratio R (goal <= G)", and the count within and over goal.
# Usage: scripts/bench.sh [--runs N] [--only name,name,...] [--scale TRANSFERS]
# The demo databases are built on first use and kept in build/bench-data/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=$(scripts/build.sh release | tail -n 1)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Qt wants a private runtime folder; on a machine without a desktop session there is none.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    XDG_RUNTIME_DIR=${TMPDIR:-/tmp}/runtime-$(id -u)
    mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
fi
exec "$dir/bin/bench_all" "$@"
