#!/usr/bin/env bash
# Installs into a temporary prefix, validates what lands there and starts the installed program.
# Usage: install_test.sh <build directory>
set -euo pipefail
. "$(dirname "$0")/needs.sh"
needs install desktop-file-validate:desktop-file-utils appstreamcli:appstream rsvg-convert:librsvg2-bin \
    identify:imagemagick compare:imagemagick man:man-db
build=$(cd "$1" && pwd)
app=net.pixelpaths.PixelPaths
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
fail() { echo "$*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/pixel-paths"
desktop-file-validate "$prefix/share/applications/$app.desktop"
grep -qx 'Exec=pixel-paths %f' "$prefix/share/applications/$app.desktop"
# "Open with" offers the program for the pictures it reads.
for type in image/png image/jpeg image/bmp image/gif image/webp image/tiff; do
    grep -qE "^MimeType=(.*;)?$type;" "$prefix/share/applications/$app.desktop" || fail "the desktop entry does not take $type"
done
grep -qx "Icon=$app" "$prefix/share/applications/$app.desktop"

metainfo=$prefix/share/metainfo/$app.metainfo.xml
# Pedantic, and with its network checks: the metainfo names no address that does not resolve.
appstreamcli validate --pedantic "$metainfo" >"$work/validate.log" 2>&1 || { cat "$work/validate.log"; fail "the metainfo is not valid"; }
if grep -qE '^[EW]: ' "$work/validate.log"; then cat "$work/validate.log"; fail "the metainfo has warnings"; fi
grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo"
grep -q '<project_license>MIT</project_license>' "$metainfo"
version=$("$prefix/bin/pixel-paths" --version)
grep -q "<release version=\"${version#pixel-paths }\"" "$metainfo" || fail "the metainfo's release is not $version"

# The icon: the scalable drawing, and pictures of it at the sizes menus and docks ask for.
rsvg-convert --width=48 --height=48 "$prefix/share/icons/hicolor/scalable/apps/$app.svg" >"$work/rendered.png"
for size in 48 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png
    [[ $(identify -format '%wx%h %m' "$png") == "${size}x$size PNG" ]] || fail "$png is not a ${size}-pixel PNG"
done
[[ $(compare -metric AE "$work/rendered.png" "$prefix/share/icons/hicolor/48x48/apps/$app.png" null: 2>&1) == 0 ]] ||
    fail "the 48-pixel icon is not the scalable drawing"

# The manual: installed where man finds it, with the version, and free of formatting warnings.
page=$prefix/share/man/man1/pixel-paths.1.gz
grep -q "\"$version\"" <<<"$(zcat "$page")" || fail "the manual does not name $version"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "the manual formats with warnings: $warnings"

for doc in copyright changelog.gz; do
    test -s "$prefix/share/doc/pixel-paths/$doc" || fail "no $doc in share/doc/pixel-paths"
done

# The installed program starts on its own, far from the build tree, and stays up until closed.
(cd "$work" && QT_QPA_PLATFORM=offscreen exec "$prefix/bin/pixel-paths" >"$work/run.log" 2>&1) &
program=$!
sleep 2
kill -0 "$program" || { cat "$work/run.log"; fail "the installed program did not stay up"; }
kill "$program"
echo "the installed files are valid and the installed program runs"
