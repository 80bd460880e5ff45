#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmark: every figure as the median of
# interleaved rounds with its spread, the ratios of the performance targets, then Pillow's wrong
# pixels for the record; a full run also draws the chart, docs/performance.svg.
# docs/performance.md explains it. For steadier figures pin it to a few cores:
# taskset -c 8-11 scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
    cat <<'USAGE'
usage: scripts/bench.sh [--rounds=N] [--smoke] [Google Benchmark's flags]
  --rounds=N   each figure the median of N interleaved rounds (at least 7, the default)
  --smoke      one quick round, only to see that everything runs
  --benchmark_filter=REGEX and Google Benchmark's other flags go to bench/pixel_bench as they are
Only a full run (no --smoke, no --benchmark_filter) writes docs/performance.svg.
USAGE
}
full=1
for argument in "$@"; do
    case $argument in
    -h | --help) usage; exit 0 ;;
    --smoke | --benchmark_filter=*) full=0 ;;
    esac
done
scripts/setup.sh --bench
scripts/build.sh >/dev/null
echo "load: $(uptime)"
build/default/bench/pixel_bench --json=build/default/bench/pixel_bench.json "$@"
echo "load: $(uptime)"
if ((full)); then
    /usr/bin/python3 bench/chart.py build/default/bench/pixel_bench.json docs/performance.svg
else
    echo "not a full run: docs/performance.svg is left as it is"
fi
echo
/usr/bin/python3 bench/pillow_quantize.py
