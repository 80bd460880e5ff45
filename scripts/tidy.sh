#!/usr/bin/env bash
# Runs clang-tidy-14 with .clang-tidy's checks over the project's own sources, as built in
# build/default (and the fuzz targets, as built in build/fuzz, when that build is there), as many
# files at a time as there are processors. Prints each finding and exits 1 on any. Needs a build first (scripts/build.sh).
# Files may be named to check only those: scripts/tidy.sh platform/base/Format.cpp
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
command -v clang-tidy-14 >/dev/null || { echo "clang-tidy-14 is missing: scripts/setup.sh --tests installs it" >&2; exit 1; }
[[ -f build/default/compile_commands.json ]] || { echo "no build/default/compile_commands.json: run scripts/build.sh first" >&2; exit 1; }

own="^$root/(app|ui|resources|platform|additions|cli|tests|bench|fuzz|tools)/"
# The sources a build compiles, less what it generates into build/.
sources() { sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$1/compile_commands.json" | grep -E "$own" | sort -u; }
wanted() {
    if (($# == 0)); then cat; return; fi
    local pattern
    pattern=$(printf '%s\n' "$@" | sed "s|^\./||; s|^|^$root/|; s|$|\$|" | paste -sd'|')
    grep -E "$pattern" || true
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
for build in build/default build/fuzz; do
    [[ -f $build/compile_commands.json ]] || continue
    [[ $build == build/fuzz ]] && own="^$root/fuzz/"
    sources "$build" | wanted "$@" | xargs -r -P "$(nproc)" -n 4 clang-tidy-14 -p "$build" -quiet \
        --header-filter="$own" >>"$log" 2>/dev/null || status=1
done
grep -E '^/.*: (warning|error): ' "$log" | sed "s|^$root/||" | sort -u || true
if ((status != 0)); then
    echo "clang-tidy found the above (whole report: scripts/tidy.sh, one file: scripts/tidy.sh FILE)" >&2
    exit 1
fi
