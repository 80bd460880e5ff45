#!/usr/bin/env bash
# Starts the program under a headless Weston compositor and reads the Wayland protocol it
# speaks: a top-level window captioned 測試, with the desktop entry's app id, and a painted
# buffer attached. Then stops the compositor: the program must end with status 1 and one line.
# Fails (never skips) when the compositor cannot start.
# Usage: wayland_test.sh <program>
set -euo pipefail
. "$(dirname "$0")/needs.sh"
needs wayland weston:weston
dpkg-query -W -f='${Status}' qt6-wayland 2>/dev/null | grep -q 'install ok installed' ||
    { echo "wayland test: needs Qt's Wayland platform (Debian package qt6-wayland)" >&2; exit 1; }
program=$1
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
unset DISPLAY
socket=pixel-paths-test
compositor=
cleanup() {
    [[ -n $compositor ]] && kill "$compositor" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT

weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$runtime/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 100); do
    [[ -S $runtime/$socket ]] && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -S $runtime/$socket ]]; then
    cat "$runtime/weston.log" >&2
    echo "the Wayland compositor did not start" >&2
    exit 1
fi

# The program runs until it is closed: wait for its first painted frame.
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 "$program" >"$runtime/client.log" 2>&1 &
client=$!
for _ in $(seq 100); do
    grep -qE -- '-> wl_surface@[0-9]+\.attach\(wl_buffer@[0-9]+' "$runtime/client.log" && break
    kill -0 "$client" 2>/dev/null || break
    sleep 0.1
done
if ! kill -0 "$client" 2>/dev/null; then
    tail -20 "$runtime/client.log" >&2
    echo "the program ended early" >&2
    exit 1
fi
for expected in 'xdg_toplevel@[0-9]+\.set_title\("測試"\)' \
                'xdg_toplevel@[0-9]+\.set_app_id\("net\.pixelpaths\.PixelPaths"\)' \
                'wl_surface@[0-9]+\.attach\(wl_buffer@[0-9]+'; do
    grep -qE -- "-> $expected" "$runtime/client.log" || { kill "$client"; echo "no request matching $expected" >&2; exit 1; }
done
echo "a painted 測試 window under Wayland"

# The compositor goes: the program ends with status 1 and one line (Qt's) besides the protocol
# trace.
kill "$compositor"
wait "$compositor" || true
compositor=
status=0
wait "$client" || status=$?
said=$(grep -v '^\[' "$runtime/client.log" || true)
if ((status != 1)) || [[ $said != "The Wayland connection broke. Did the Wayland compositor die?" ]]; then
    tail -20 "$runtime/client.log" >&2
    echo "after the compositor went: status $status (expected 1), and besides the protocol: $said" >&2
    exit 1
fi
echo "status 1 and one line when the compositor goes"
