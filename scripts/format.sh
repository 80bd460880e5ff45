#!/usr/bin/env bash
# Formats the project's own C++ (everything but build/) with clang-format-14 and .clang-format.
# With --check, changes nothing: names each file that differs and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
case "${1:-}" in
--check) check=true ;;
"") ;;
*) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
command -v clang-format-14 >/dev/null || { echo "clang-format-14 is missing: scripts/setup.sh --tests installs it" >&2; exit 1; }

mapfile -d '' files < <(find . \( -name build -o -name '.*' ! -name . \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if ! $check; then
    printf '%s\0' "${files[@]}" | xargs -0 -P 8 -n 16 clang-format-14 -i
    exit 0
fi
# shellcheck disable=SC2016  # $1 is the inner shell's: each file name, expanded there
mapfile -t differing < <(printf '%s\0' "${files[@]}" | xargs -0 -P 8 -I{} \
    sh -c 'clang-format-14 --dry-run -Werror "$1" 2>/dev/null || echo "${1#./}"' sh {} | sort)
((${#differing[@]} == 0)) && exit 0
echo "These files differ from .clang-format's style:" >&2
printf '    %s\n' "${differing[@]}" >&2
echo "Fix them with: scripts/format.sh" >&2
exit 1
