#!/usr/bin/env bash
# The main job: the demo host showing the transfer list over the embedded host database.
# Usage: scripts/demo.sh [demo host options, e.g. --db DIR --language 1 --company 1 --user ALMOX]
#        scripts/demo.sh --headless [demo host options]
#   --headless: without a desktop (over SSH, in CI): runs the demo host on a virtual X server
#   (Xvfb), leaves a picture of the transfer list and the PDF of its listing in demo-output/
#   (QORTA_DEMO_OUTPUT changes the folder) and says where they are. QORTA_DEMO_SECONDS (default
#   8) is how long the list stays open before the picture is taken.
set -euo pipefail
cd "$(dirname "$0")/.."
headless=0
if [ "${1:-}" = "--headless" ]; then
  headless=1
  shift
fi
scripts/install-deps.sh
dir=$(scripts/build.sh release | tail -n 1)
host="$PWD/$dir/bin/qorta-demo-host"
if [ "$headless" -eq 0 ]; then
  exec "$host" "$@"
fi

out=${QORTA_DEMO_OUTPUT:-$PWD/demo-output}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# Xvfb picks a free display itself and writes its number to the descriptor it is given.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" 2>"$out/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start (see $out/xvfb.log)" >&2; exit 1; }
  sleep 0.1
done
[ -s "$displayfile" ] || { echo "Xvfb did not give a display (see $out/xvfb.log)" >&2; exit 1; }
display=":$(head -n 1 "$displayfile")"

rm -f "$out/lista.png" "$out/listagem.pdf"
seconds=${QORTA_DEMO_SECONDS:-8}
status=0
env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb "$host" "$@" \
  --quit-after "$((seconds * 1000))" --screenshot "$out/lista.png" --pdf "$out/listagem.pdf" || status=$?
echo
[ -s "$out/lista.png" ] && echo "Picture of the transfer list: $out/lista.png"
[ -s "$out/listagem.pdf" ] && echo "PDF of the list's listing:    $out/listagem.pdf"
exit "$status"
