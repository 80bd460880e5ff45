#!/usr/bin/env bash
# What the program says when it starts where the desktop falls short: no display to open (a
# DISPLAY with no server, no display at all, a platform that cannot be loaded, no Wayland
# compositor) ends it with status 1, one line and no core, even when nobody reads that line; no
# font for the Han characters of the window, a screen scale below 1, or a window larger than the
# screen at its scale, is said once while the program runs on.
# Usage: startup_test.sh <program>
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# A display number no X server holds: no lock file and no socket.
number=4711
while [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]]; do number=$((number + 1)); done

# A font set with no Han characters: one directory of Latin fonts only.
latin=
for dir in /usr/share/fonts/truetype/dejavu /usr/share/fonts/truetype/liberation /usr/share/fonts/truetype/freefont; do
    [[ -d $dir ]] && { latin=$dir; break; }
done
[[ -n $latin ]] || { echo "no Latin-only font directory to build the font set from" >&2; exit 1; }
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><dir>$latin</dir><cachedir>$work/font-cache</cachedir></fontconfig>
EOF

advice="set DISPLAY to a running X server, WAYLAND_DISPLAY to a running Wayland compositor, or QT_QPA_PLATFORM to the window system to use (xcb or wayland)"
failures=0

# check NAME EXPECTED-STATUS EXPECTED-STDERR [VAR=VALUE | -u VAR]...
# Runs the program in an environment without any display but the one a row gives; a program
# still running after 5 s has run on (status 124 from timeout).
check() {
    local name=$1 expected_status=$2 expected_errors=$3
    shift 3
    local status=0
    rm -rf "$work/cwd" && mkdir "$work/cwd"
    (cd "$work/cwd" && ulimit -c unlimited &&
        exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE -u QT_SCALE_FACTOR \
            XDG_RUNTIME_DIR="$work/runtime" "$@" timeout 5 "$program" >/dev/null 2>"$work/errors") || status=$?
    local errors
    errors=$(<"$work/errors")
    local cores
    cores=$(find "$work/cwd" -name 'core*' | wc -l)
    if [[ $status == "$expected_status" && $errors == "$expected_errors" && $cores == 0 ]]; then
        echo "ok: $name"
    else
        echo "FAILED: $name: status $status (expected $expected_status), $cores core files, standard error:" >&2
        cat "$work/errors" >&2
        echo "expected: $expected_errors" >&2
        failures=$((failures + 1))
    fi
}

check "DISPLAY names no X server" 1 \
    "pixel-paths: cannot open a display: no X server at DISPLAY=:$number; $advice" DISPLAY=":$number"
check "no display at all" 1 \
    "pixel-paths: cannot open a display: DISPLAY is not set; $advice"
check "a platform that cannot be loaded" 1 \
    "pixel-paths: cannot open a display: the platform \"nonesuch\" cannot be started; $advice" \
    DISPLAY=":$number" QT_QPA_PLATFORM=nonesuch
check "Wayland with no compositor" 1 \
    "pixel-paths: cannot open a display: no Wayland compositor at WAYLAND_DISPLAY=pixel-paths-none; $advice" \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=pixel-paths-none
check "a display that opens says nothing" 124 "" QT_QPA_PLATFORM=offscreen
check "no font with the Han characters" 124 \
    "pixel-paths: no installed font has the Han characters of the window's texts, which show as boxes; install the Debian package fonts-noto-cjk" \
    QT_QPA_PLATFORM=offscreen FONTCONFIG_FILE="$work/fonts.conf"
check "a scale below 1" 124 \
    "pixel-paths: the screen's scale factor 0.5 is below 1, at which the window's controls are drawn out of place; it opens at scale 1" \
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=0.5
# Qt's offscreen screen is 800 x 800: the window fits at no quarter step above 1.
check "a window larger than the screen at the scale asked" 124 \
    "pixel-paths: the window, 1953 x 1077 pixels at scale 3, is larger than the screen's available area; it opens at scale 1" \
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=3

# With standard error a pipe whose reader has gone, the line cannot be written but the status is
# still 1: the pipe is opened for writing while this shell holds its only reading end, which
# then closes.
mkfifo "$work/fifo"
# shellcheck disable=SC2094  # one pipe opened twice on purpose: read-write to open it, then write only
exec 3<>"$work/fifo" 4>"$work/fifo" 3<&-
status=0
(cd "$work/cwd" && ulimit -c unlimited &&
    exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE -u QT_SCALE_FACTOR \
        XDG_RUNTIME_DIR="$work/runtime" DISPLAY=":$number" timeout 5 "$program" >/dev/null 2>&4) || status=$?
exec 4>&-
cores=$(find "$work/cwd" -name 'core*' | wc -l)
if [[ $status == 1 && $cores == 0 ]]; then
    echo "ok: no display, standard error a pipe nobody reads"
else
    echo "FAILED: no display, standard error a pipe nobody reads: status $status (expected 1), $cores core files" >&2
    failures=$((failures + 1))
fi
((failures == 0))
