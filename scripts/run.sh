#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests or the benchmark), and opens the
# window. Arguments go to the program (--help, Qt's options).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default -DPIXEL_PATHS_TESTS=OFF -DPIXEL_PATHS_BENCHMARKS=OFF >/dev/null
cmake --build --preset default --target pixel-paths
exec build/default/pixel-paths "$@"
