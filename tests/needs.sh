# shellcheck shell=bash
# Sourced by the system tests: `needs TEST tool:package ...` fails the test at once, in one line,
# when a tool it calls is missing, naming the Debian package that has it.
needs() {
    local test=$1 tool missing=()
    shift
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null || missing+=("${tool%%:*} (Debian package ${tool#*:})")
    done
    if ((${#missing[@]})); then
        local IFS=,
        echo "$test test: needs ${missing[*]}; scripts/setup.sh --tests installs them" >&2
        exit 1
    fi
}
