#!/usr/bin/env bash
# Installs into a temporary prefix, validates what lands there, starts the installed program,
# and builds the .deb and checks what it holds and depends on.
# Usage: install_test.sh <build directory>
set -euo pipefail
build=$(cd "$1" && pwd)
app=net.pixelpaths.PixelPaths
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr

cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/pixel-paths"
desktop-file-validate "$prefix/share/applications/$app.desktop"
grep -qx 'Exec=pixel-paths' "$prefix/share/applications/$app.desktop"
grep -qx "Icon=$app" "$prefix/share/applications/$app.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null
grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$prefix/share/metainfo/$app.metainfo.xml"
grep -q '<screenshot type="default">' "$prefix/share/metainfo/$app.metainfo.xml"
# The icon is a picture, not just a file: it renders at the size the menus ask for.
test "$(convert -background none "$prefix/share/icons/hicolor/scalable/apps/$app.svg" -resize 48x48 -format '%wx%h' info:)" = 48x48

# The installed program starts on its own, far from the build tree, and stays up until closed.
(cd "$work" && QT_QPA_PLATFORM=offscreen exec "$prefix/bin/pixel-paths" >"$work/run.log" 2>&1) &
program=$!
sleep 2
kill -0 "$program" || { cat "$work/run.log"; echo "the installed program did not stay up" >&2; exit 1; }
kill "$program"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/pixel-paths_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 fonts-noto-cjk qt6-translations-l10n; do
    [[ $depends == *"$needed"* ]] || { echo "the package does not depend on $needed: $depends" >&2; exit 1; }
done
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/pixel-paths ./usr/share/applications/$app.desktop \
            ./usr/share/icons/hicolor/scalable/apps/$app.svg ./usr/share/metainfo/$app.metainfo.xml; do
    grep -q " $file\$" <<<"$contents" || { echo "the package lacks $file" >&2; exit 1; }
done
echo "installed files and package are valid"
