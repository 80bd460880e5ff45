#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmark: every figure as the median of
# interleaved rounds with its spread, the ratios of the performance targets, then the chart
# (docs/performance.svg) and Pillow's wrong pixels for the record. Arguments go to pixel_bench
# (--rounds=N, Google Benchmark's flags such as --benchmark_filter=To8); docs/performance.md
# explains it. For steadier figures pin it to a few cores: taskset -c 8-11 scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --bench
scripts/build.sh >/dev/null
echo "load: $(uptime)"
build/default/bench/pixel_bench --json=build/default/bench/pixel_bench.json "$@"
echo "load: $(uptime)"
/usr/bin/python3 bench/chart.py build/default/bench/pixel_bench.json docs/performance.svg
echo
/usr/bin/python3 bench/pillow_quantize.py
