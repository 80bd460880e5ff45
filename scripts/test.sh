#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
# The code's format (.clang-format); scripts/format.sh rewrites the files this names.
scripts/format.sh --check
scripts/build.sh
ctest --preset default -j "$(nproc)"

# Each fuzz target for a few seconds over its kept regressions and seeds (scripts/fuzz.sh).
scripts/fuzz.sh 5

# The linter (.clang-tidy) over what build/default and build/fuzz compiled, when it is installed.
if command -v clang-tidy-14 >/dev/null; then
    scripts/tidy.sh
fi

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, leaks included.
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
