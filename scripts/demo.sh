#!/usr/bin/env bash
# The main job: the demo host showing the transfer list over the embedded host database.
# Usage: scripts/demo.sh [demo host options, e.g. --db DIR --language 1 --company 1 --user ALMOX]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=$(scripts/build.sh release | tail -n 1)
exec "$dir/bin/qorta-demo-host" "$@"
