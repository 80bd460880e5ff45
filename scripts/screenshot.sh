#!/usr/bin/env bash
# Takes the README's screenshot: the real program in a real window, under a private X server
# with a small window manager. Usage: scripts/screenshot.sh [output.png] [scale factor]
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/window.png}
scale=${2:-1}
program=build/default/pixel-paths
[[ -x $program ]] || scripts/build.sh

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 $((1600 * scale))x$((1000 * scale))x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display openbox >/dev/null 2>&1 &
sleep 0.5
DISPLAY=$display QT_SCALE_FACTOR=$scale "$program" >/dev/null 2>&1 &
app=$!
window=
for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^測試$' 2>/dev/null | head -1) && [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || { echo "the window did not appear" >&2; exit 1; }
sleep 0.5  # let the first paint land
mkdir -p "$(dirname "$output")"
DISPLAY=$display import -frame -window "$window" "$output"
kill $app
echo "wrote $output"
