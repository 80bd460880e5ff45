#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests

# The code's format (.clang-format); scripts/format.sh rewrites the files this names.
scripts/format.sh --check

# The scripts themselves, style notes included.
shellcheck -S style scripts/*.sh tests/*.sh .ci/run

# Configure, build and every test in build/default (the default workflow preset).
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
cmake --workflow --preset default

# Each fuzz target for a few seconds over its kept regressions and seeds (scripts/fuzz.sh).
scripts/fuzz.sh 5

# The linter (.clang-tidy) over what build/default and build/fuzz compiled, when it is installed.
if command -v clang-tidy-14 >/dev/null; then
    scripts/tidy.sh
fi

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, leaks included.
cmake --workflow --preset asan
