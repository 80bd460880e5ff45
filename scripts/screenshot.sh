#!/usr/bin/env bash
# Takes the README's screenshot: the real program in a real window, under a private X server
# with a small window manager. Usage: scripts/screenshot.sh [output.png] [scale factor]
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/window.png}
scale=${2:-1}
program=build/default/pixel-paths
[[ -x $program ]] || scripts/build.sh

started=()
stop() {
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do kill "${started[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap stop EXIT
# poll WHAT COMMAND...: runs the command every tenth of a second until it succeeds (10 s at most).
poll() {
    local what=$1
    shift
    for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "$what did not come" >&2
    exit 1
}

# The server picks a free display and writes its number once it listens.
exec {fd}< <(Xvfb -displayfd 1 -screen 0 $((1600 * scale))x$((1000 * scale))x24 -nolisten tcp 2>/dev/null)
started+=($!)
read -r -t 20 number <&"$fd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number
openbox >/dev/null 2>&1 &
started+=($!)
poll "the window manager" bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
QT_SCALE_FACTOR=$scale "$program" >/dev/null 2>&1 &
started+=($!)
poll "the window" bash -c 'xdotool search --onlyvisible --name "^測試$" | grep -q .'
window=$(xdotool search --onlyvisible --name '^測試$' | head -1)
# The first paint has landed once two screenshots a moment apart agree.
previous=
for _ in $(seq 50); do
    shot=$(import -frame -window "$window" rgb:- | md5sum)
    [[ $shot == "$previous" ]] && break
    previous=$shot
    sleep 0.1
done
mkdir -p "$(dirname "$output")"
import -frame -window "$window" "$output"
echo "wrote $output"
