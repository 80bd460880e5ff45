#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmark: every figure, the ratios of the
# performance targets, then Pillow's quantize for the record. Arguments go to pixel_bench
# (Google Benchmark's flags, e.g. --benchmark_filter=To8); docs/performance.md explains it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --bench
scripts/build.sh >/dev/null
build/default/bench/pixel_bench "$@"
echo
/usr/bin/python3 bench/pillow_quantize.py
