#!/usr/bin/env bash
# Takes the README's screenshots: the real program in a real window, under a private X server
# with a small window manager.
# Usage: scripts/screenshot.sh [output.png] [scale factor] [what]
#   what: window (the window alone, the default); readout (the pointer resting on the picture);
#   menu (the picture's context menu); cost (a fill at 8 bits run, the pointer on its button);
#   inspector (the inspector opened with Ctrl+I beside the window, the pointer on the picture);
#   inspector-fill, inspector-listing (the inspector alone after the 8-bit fill or the listing)
#   photo (the window with a photograph opened: Debian's python-matplotlib-data has it)
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/window.png}
scale=${2:-1}
what=${3:-window}
case $what in window | readout | menu | cost | photo | inspector | inspector-fill | inspector-listing) ;; *) echo "unknown screenshot '$what'" >&2; exit 2 ;; esac
# A photograph in the public domain (a US Navy portrait of Grace Hopper), 512 x 600 pixels.
photo=/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg
opened=()
if [[ $what == photo ]]; then
    [[ -r $photo ]] || { echo "$photo is missing: install Debian's python-matplotlib-data" >&2; exit 1; }
    opened=("$photo")
fi
# Each tool with the Debian package that has it (all of them in scripts/setup.sh --tests).
for needed in Xvfb:xvfb openbox:openbox xdotool:xdotool xprop:x11-utils xwininfo:x11-utils \
    import:imagemagick compare:imagemagick convert:imagemagick; do
    command -v "${needed%%:*}" >/dev/null ||
        { echo "${needed%%:*} is missing: install Debian's ${needed#*:} (scripts/setup.sh --tests)" >&2; exit 1; }
done
# The program as the sources stand, built as scripts/run.sh builds it.
cmake --preset run >/dev/null
cmake --build --preset run >/dev/null
program=build/run/pixel-paths

started=()
work=$(mktemp -d)
stop() {
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do kill "${started[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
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
# settled IMPORT-ARGUMENTS...: waits until two screenshots a moment apart agree (5 s at most;
# then it says so and the shot is taken as it is).
settled() {
    local previous='' shot
    for _ in $(seq 50); do
        shot=$(import "$@" rgb:- | md5sum)
        [[ $shot == "$previous" ]] && return 0
        previous=$shot
        sleep 0.1
    done
    echo "the screen did not settle within 5 s; taking the screenshot as it is" >&2
}

# The server picks a free display and writes its number once it listens. A white desktop, for a
# tooltip that reaches past the window.
exec {fd}< <(Xvfb -displayfd 1 -screen 0 $((1600 * scale))x$((1000 * scale))x24 -wr -nolisten tcp 2>/dev/null)
started+=($!)
read -r -t 20 number <&"$fd" || { echo "Xvfb (Debian's xvfb) did not start" >&2; exit 1; }
export DISPLAY=:$number
openbox >/dev/null 2>&1 &
started+=($!)
poll "the window manager" bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
# Qt's file dialog is never opened here, but the program gets a configuration folder of its own.
XDG_CONFIG_HOME=$work QT_SCALE_FACTOR=$scale "$program" "${opened[@]}" >/dev/null 2>&1 &
started+=($!)
poll "the window" bash -c 'xdotool search --onlyvisible --name "^測試$" | grep -q .'
window=$(xdotool search --onlyvisible --name '^測試$' | head -1)
settled -frame -window "$window"
mkdir -p "$(dirname "$output")"
if [[ $what == photo ]]; then  # opened once the window shows: the screen changes again
    sleep 1
    settled -frame -window "$window"
fi
if [[ $what == window || $what == photo ]]; then
    import -frame -window "$window" "$output"
    echo "wrote $output"
    exit 0
fi

# The client area's top left, and a point in it in layout units (scaled for the screen).
info=$(xwininfo -id "$window")
left=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
top=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
# pointer X Y [XDOTOOL-COMMANDS...]: moves the pointer there, then runs the rest (click 3).
pointer() {
    local x=$1 y=$2
    shift 2
    xdotool mousemove "$((left + x * scale))" "$((top + y * scale))" "$@"
}
# The inspector, opened from the keyboard: for the loupe the main window beside it too, with the
# cursor's frame on the picture; after a conversion the inspector alone.
if [[ $what == inspector* ]]; then
    case $what in
    inspector-fill) pointer $((496 + 20)) $((160 + 12)) click 1 ;;
    inspector-listing) pointer $((496 + 20)) $((256 + 12)) click 1 ;;
    esac
    sleep 0.5
    xdotool windowactivate --sync "$window" key ctrl+i
    poll "the inspector" bash -c 'xdotool search --onlyvisible --name "^檢視器$" | grep -q .'
    inspector=$(xdotool search --onlyvisible --name '^檢視器$' | head -1)
    if [[ $what == inspector ]]; then
        pointer $((8 + 150)) $((8 + 110))
        sleep 0.2
        pointer $((8 + 151)) $((8 + 111))
    else
        # From the loupe, Tab to the largest error's button and choose it, then back to the
        # loupe's view and on to the error.
        xdotool windowactivate --sync "$inspector"
        for _ in $(seq 10); do xdotool key Tab; done
        xdotool key space
        for _ in $(seq 6); do xdotool key shift+Tab; done
        xdotool key Down Down Down
    fi
    sleep 0.5
    settled -window root
    # frame_of WINDOW: the left, top, width and height of the window manager's frame around it.
    frame_of() {
        local frame
        frame=$(xwininfo -tree -id "$1" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        xwininfo -id "$frame" | sed -n -e 's/.*Absolute upper-left X: *//p' -e 's/.*Absolute upper-left Y: *//p' \
            -e 's/.*Width: *//p' -e 's/.*Height: *//p' | tr '\n' ' '
        echo
    }
    read -r ix iy iw ih < <(frame_of "$inspector")
    if [[ $what == inspector ]]; then
        read -r mx my mw mh < <(frame_of "$window")
        x0=$((mx < ix ? mx : ix)) y0=$((my < iy ? my : iy))
        x1=$((mx + mw > ix + iw ? mx + mw : ix + iw)) y1=$((my + mh > iy + ih ? my + mh : iy + ih))
    else
        x0=$((ix)) y0=$((iy)) x1=$((ix + iw)) y1=$((iy + ih))
    fi
    import -window root "$work/after.png"
    convert "$work/after.png" -crop $((x1 - x0))x$((y1 - y0))+$x0+$y0 +repage "$output"
    echo "wrote $output"
    exit 0
fi
import -window root "$work/before.png"
case $what in
readout)  # the sitter's cheek, pixel (150, 110) of the picture
    pointer $((8 + 150)) $((8 + 110))
    sleep 0.2
    pointer $((8 + 151)) $((8 + 110))
    ;;
menu)
    pointer $((8 + 60)) $((8 + 150)) click 3
    ;;
cost)  # the 8-bit fill, then the pointer at rest on its button
    pointer $((496 + 20)) $((160 + 12)) click 1
    sleep 0.5
    pointer $((496 + 21)) $((160 + 13))
    ;;
esac
# The tooltip or menu is up once the screen has changed outside the window too, or at all.
changed() {
    import -window root "$work/after.png"
    [[ $(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true) != 0 ]]
}
poll "the $what" changed
sleep 0.5
settled -window root
import -window root "$work/after.png"
# The window's frame (the window manager's parent of the client window) and what changed around
# it, together.
frame=$(xwininfo -tree -id "$window" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
geometry=$(xwininfo -id "$frame")
fx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
fy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
fw=$(sed -n 's/.*Width: *//p' <<<"$geometry")
fh=$(sed -n 's/.*Height: *//p' <<<"$geometry")
read -r cw ch cx cy < <(convert "$work/before.png" "$work/after.png" -compose difference -composite -threshold 0 \
    -format '%@\n' info: | tr 'x+' '  ')
x0=$((fx < cx ? fx : cx)) y0=$((fy < cy ? fy : cy))
x1=$((fx + fw > cx + cw ? fx + fw : cx + cw)) y1=$((fy + fh > cy + ch ? fy + fh : cy + ch))
convert "$work/after.png" -crop $((x1 - x0))x$((y1 - y0))+$x0+$y0 +repage "$output"
echo "wrote $output"
