#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmark: every figure as the median of
# interleaved rounds with its spread, each performance target as the median and interquartile
# range of per-round ratios of two jobs timed in turn with its verdict, then Pillow's wrong
# pixels for the record, then remap beside its peers on real photographs
# (bench/remap_peers.py); a full run also draws the charts, docs/performance.svg and
# docs/remap-peers.svg.
# docs/performance.md explains it. For steadier figures pin it to a few cores:
# taskset -c 8-11 scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
    cat <<'USAGE'
usage: scripts/bench.sh [--rounds=N] [--files=N] [--smoke] [Google Benchmark's flags]
  --rounds=N   each figure the median of N interleaved rounds (at least 7, the default)
  --files=N    the remap peers on N photographs (the N - 1 smallest and the largest; all 7 by default)
  --smoke      one quick round, only to see that everything runs (the peers: two photographs)
  --benchmark_filter=REGEX and Google Benchmark's other flags go to bench/pixel_bench as they are
Only a full run (no --smoke, no --benchmark_filter) writes docs/performance.svg and docs/remap-peers.svg.
USAGE
}
full=1
peers=()
bench=()
for argument in "$@"; do
    case $argument in
    -h | --help) usage; exit 0 ;;
    --smoke) full=0; peers+=(--smoke); bench+=("$argument") ;;
    --benchmark_filter=*) full=0; bench+=("$argument") ;;
    --rounds=*) peers+=("$argument"); bench+=("$argument") ;;
    --files=*) peers+=("$argument") ;;
    *) bench+=("$argument") ;;
    esac
done
scripts/setup.sh --bench
scripts/build.sh >/dev/null
echo "load: $(uptime)"
build/default/bench/pixel_bench --json=build/default/bench/pixel_bench.json "${bench[@]}"
echo "load: $(uptime)"
if ((full)); then
    /usr/bin/python3 bench/chart.py build/default/bench/pixel_bench.json docs/performance.svg
else
    echo "not a full run: docs/performance.svg is left as it is"
fi
echo
/usr/bin/python3 bench/pillow_quantize.py
echo
echo "load: $(uptime)"
/usr/bin/python3 bench/remap_peers.py --json=build/default/bench/remap_peers.json "${peers[@]}"
echo "load: $(uptime)"
if ((full)); then
    /usr/bin/python3 bench/chart.py --peers build/default/bench/remap_peers.json docs/remap-peers.svg
fi
