#!/usr/bin/env bash
# Builds the .deb, checks what it holds and depends on and how its program is hardened, and runs
# lintian on it: its errors and warnings fail the test, its other tags are printed.
# Usage: package_test.sh <build directory> <build type>
set -euo pipefail
. "$(dirname "$0")/needs.sh"
needs package dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev readelf:binutils nm:binutils lintian:lintian
build=$(cd "$1" && pwd)
type=$2
app=net.pixelpaths.PixelPaths
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

# The maintainer is whoever builds the package; this one is a test's, at a name that cannot exist.
(cd "$work" && DEBFULLNAME="pixel-paths package test" DEBEMAIL=package-test@pixel-paths.invalid \
    cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
[[ $(dpkg-deb -f "$work"/package/pixel-paths_*.deb Maintainer) == "pixel-paths package test <package-test@pixel-paths.invalid>" ]] ||
    fail "the package's maintainer is not the one who built it"
dpkg-deb --fsys-tarfile "$work"/package/pixel-paths_*.deb | tar -xO ./usr/share/doc/pixel-paths/changelog.gz | zcat |
    grep -q '^ -- pixel-paths package test <package-test@pixel-paths.invalid>  ' ||
    fail "the package's changelog does not name its maintainer"
deb=$(ls "$work"/package/pixel-paths_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 fonts-noto-cjk qt6-translations-l10n; do
    [[ $depends == *"$needed"* ]] || fail "the package does not depend on $needed: $depends"
done
[[ $(dpkg-deb -f "$deb" Version) == "$("$build/pixel-paths" --version | cut -d' ' -f2)" ]] ||
    fail "the package's version is not the program's"
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/pixel-paths ./usr/share/applications/$app.desktop \
            ./usr/share/icons/hicolor/scalable/apps/$app.svg ./usr/share/icons/hicolor/48x48/apps/$app.png \
            ./usr/share/icons/hicolor/256x256/apps/$app.png ./usr/share/metainfo/$app.metainfo.xml \
            ./usr/share/man/man1/pixel-paths.1.gz ./usr/share/doc/pixel-paths/copyright \
            ./usr/share/doc/pixel-paths/changelog.gz; do
    grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done

# An optimised build's program: a position-independent executable, relocations read-only and
# bound at start (full RELRO), the stack protector in, fortified calls. (A debug build, the
# sanitizers' among them, is not hardened.)
if [[ $type != Debug ]]; then
    dpkg-deb -x "$deb" "$work/root"
    program=$work/root/usr/bin/pixel-paths
    # Each text whole in a here-string: grep -q stops at its first match, and under pipefail the
    # SIGPIPE of a writer still writing would fail the check.
    grep -q 'Type: *DYN' <<<"$(readelf -h "$program")" || fail "the program is not position-independent"
    grep -q GNU_RELRO <<<"$(readelf -l "$program")" || fail "the program has no RELRO segment"
    grep -q 'BIND_NOW' <<<"$(readelf -d "$program")" || fail "the program's relocations are not bound at start"
    grep -q __stack_chk_fail <<<"$(nm -D "$program")" || fail "the program has no stack protector"
    grep -q -- '-D_FORTIFY_SOURCE=2' "$build/compile_commands.json" || fail "the build does not fortify calls"
fi

# lintian's own exit status counts only errors, so its tags are read instead.
tags=$(lintian --pedantic --info --display-info --tag-display-limit 0 "$deb" 2>&1 | grep -E '^[A-Z]: ' || true)
[[ -n $tags ]] && printf 'lintian says:\n%s\n' "$tags"
if grep -qE '^[EW]: ' <<<"$tags"; then
    fail "lintian finds errors or warnings in the package"
fi
echo "the package holds what it must, is hardened, and lintian finds no error or warning"
