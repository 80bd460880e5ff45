#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests or the benchmark) in build/run
# with the run preset, and opens the window. Arguments go to the program (--help, Qt's options).
# build/run is also what the README installs and packages from; the tests' build/default is
# never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset run >/dev/null
cmake --build --preset run
exec build/run/pixel-paths "$@"
