#!/usr/bin/env bash
# Builds with gcov, runs every test but the benchmark's smoke run and the all-colour sweep (the
# system tests too, which run the built program), and prints, for platform/, the share of lines
# run and every line that no test runs. The whole report is build/coverage/coverage.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --coverage
cmake --preset coverage >/dev/null
cmake --build --preset coverage
find build/coverage -name '*.gcda' -delete
ctest --preset coverage -j "$(nproc)"
# CMake's own compiler check under CMakeFiles/ is built with --coverage too, but never runs.
gcovr --root . --filter 'platform/' --object-directory build/coverage --exclude-directories build/coverage/CMakeFiles \
    --txt build/coverage/gcovr.txt --print-summary
# gcovr puts a name longer than 40 characters on a line of its own and its figures on the next:
# joined again, each file is one line with its path in full.
awk '!/%/ && /^platform\// { name = $0; next }
     name != "" { sub(/^ +/, ""); printf "%-40s %s\n", name, $0; name = ""; next }
     { print }' build/coverage/gcovr.txt >build/coverage/coverage.txt
grep -vE ' 100%|^-|^File|^Directory|^ *GCC' build/coverage/coverage.txt || echo "every line of platform/ runs"
