#!/usr/bin/env bash
# The program's command line: --help and --version answer without a display, Qt's own options
# reach Qt, one FILE is taken, and anything else is refused with status 2, with or without a
# display.
# Usage: command_line_test.sh <program> <version>
set -uo pipefail
program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# run NAME STATUS ARGS...: runs the program with no display at all and expects STATUS.
run() {
    local name=$1 expected=$2
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 3 "$program" "$@" >"$work/out" 2>"$work/err"
    local status=$?
    if ((status != expected)); then
        echo "$name: status $status, expected $expected; stderr: $(cat "$work/err")" >&2
        failed=1
        return 1
    fi
}
expect() {  # expect NAME FILE TEXT: FILE holds exactly TEXT
    [[ $(cat "$work/$2") == "$3" ]] || { echo "$1: $2 is '$(cat "$work/$2")', expected '$3'" >&2; failed=1; }
}

run version 0 --version && expect version out "pixel-paths $version" && expect version err ""
for help in --help -h; do
    if run "$help" 0 "$help"; then
        grep -q '^Usage: pixel-paths ' "$work/out" || { echo "$help: no usage line" >&2; failed=1; }
        grep -q 'man pixel-paths' "$work/out" || { echo "$help: does not say where the manual is" >&2; failed=1; }
        expect "$help" err ""
    fi
done
# Refused before any display is opened, so alike with no display at all and with Qt's -platform
# given for one: the error line, the hint and nothing else.
refused() {  # refused NAME WHAT ARGUMENT... (the last argument is the one refused)
    local name=$1 what=$2
    shift 2
    local argument=${*: -1}
    for platform in "" offscreen; do
        if run "$name${platform:+ on $platform}" 2 ${platform:+-platform "$platform"} "$@"; then
            expect "$name${platform:+ on $platform}" err "pixel-paths: $what '$argument'
Try 'pixel-paths --help' for more information."
            expect "$name${platform:+ on $platform}" out ""
        fi
    done
}
refused unknownOption "unknown option" --frobnicate
refused unknownShortOption "unknown option" -z
refused secondFile "unexpected argument" one.bmp two.bmp
refused fileAfterDashes "unexpected argument" -- one.bmp two.bmp
refused afterQtOptions "unknown option" -style Fusion --reverse --bogus
refused qtOptionsValueTakenFirst "unexpected argument" -qwindowtitle --help one.bmp two.bmp
refused missingValue "option needs a value:" -display
# Qt's options work: the window comes up on the platform asked for and stays until closed, in
# each of the forms Qt takes.
run qtPlatformOption 124 -platform offscreen
run qtDoubleDashOption 124 --platform offscreen
run qtJoinedAndPlainOptions 124 -platform offscreen -style=Fusion -reverse -qwindowtitle "a title"
# One FILE, before or after Qt's options or after "--", and whatever it holds: a file that cannot
# be read is said so in a box over the window, which stays up.
run file 124 -platform offscreen "$work/missing.png"
run fileFirst 124 "$work/missing.png" -platform offscreen
run fileAfterDashes 124 -platform offscreen -- "-missing.png"
exit $failed
