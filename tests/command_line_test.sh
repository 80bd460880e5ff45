#!/usr/bin/env bash
# The program's command line: --help and --version answer without a display, Qt's own options
# reach Qt, and anything else is refused with status 2.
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
# Refused after Qt has taken its own options, so Qt's -platform is given for a window system.
refused() {  # refused NAME ARGUMENT WHAT
    if run "$1" 2 -platform offscreen "$2"; then
        grep -qx "pixel-paths: $3 '$2'" "$work/err" || { echo "$1: no one-line error: $(cat "$work/err")" >&2; failed=1; }
        grep -qx "Try 'pixel-paths --help' for more information." "$work/err" || { echo "$1: no hint" >&2; failed=1; }
        expect "$1" out ""
    fi
}
refused unknownOption --frobnicate "unknown option"
refused unknownShortOption -z "unknown option"
refused argument picture.bmp "unexpected argument"
# Qt's options work: the window comes up on the platform asked for and stays until closed.
run qtPlatformOption 124 -platform offscreen
exit $failed
