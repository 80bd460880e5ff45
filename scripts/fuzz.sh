#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for the given seconds (default 60): first over its kept regression inputs, then
# fuzzing from its seed corpus in fuzz/corpus/. Inputs that find new paths are kept in
# build/fuzz/corpus/, a failing input in build/fuzz/findings/; the full log in build/fuzz/*.log.
# Usage: scripts/fuzz.sh [seconds [target...]]   targets: bmp description format picture
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(bmp description format picture)
declare -A programs=([bmp]=BmpFuzzer [description]=DescriptionFuzzer [format]=FormatFuzzer [picture]=PictureFuzzer)
for target in "${targets[@]}"; do
    [[ -n ${programs[$target]:-} ]] || { echo "no fuzz target '$target': bmp, description, format or picture" >&2; exit 2; }
done

scripts/setup.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

out=build/fuzz
mkdir -p "$out/findings"
status=0
for target in "${targets[@]}"; do
    fuzzer=$out/fuzz/${programs[$target]}
    log=$out/$target.log
    mkdir -p "$out/corpus/$target"
    : >"$log"
    regressions=(fuzz/regressions/"$target"/*)
    if [[ -e ${regressions[0]} ]] && ! "$fuzzer" "${regressions[@]}" >>"$log" 2>&1; then
        echo "$target: a kept regression input fails again; see $log" >&2
        status=1
        continue
    fi
    if "$fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/findings/$target-" "$out/corpus/$target" "fuzz/corpus/$target" >>"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "$target: ${seconds} s, $runs executions, no finding"
    else
        tail -n 40 "$log" >&2
        echo "$target: a finding, kept in $out/findings/; full log in $log" >&2
        status=1
    fi
done
exit $status
