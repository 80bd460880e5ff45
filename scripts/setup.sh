#!/usr/bin/env bash
# Installs from Debian 12 what building the program needs and is missing; with --package, also
# what building its .deb needs; with --tests, what building and running every test needs
# (--coverage: and measuring what they run); with --bench, what the benchmark needs; with --fuzz,
# what the fuzz targets need. Installs nothing when everything is there. Uses sudo when not
# root; without root or sudo, says which packages to install and exits 1.
set -euo pipefail

# The program: compiler, build tools, Qt, the Traditional Chinese glyphs, the icon's renderer.
packages=(cmake ninja-build g++ qt6-base-dev fonts-noto-cjk librsvg2-bin)
packages+=(qt6-translations-l10n)  # Qt's own texts (a text box's context menu) in Traditional Chinese
packages+=(libxcb1-dev)  # tells whether the X server's connection broke
packages+=(libpng-dev libjpeg62-turbo-dev)  # read PNG and JPEG straight into a bitmap; write 24-bit PNGs
packages+=(libdeflate-dev)  # compresses indexed PNGs, which carry exactly the palette given
packages+=(libcli11-dev) # reads the remap command's options
# In a Wayland session the program speaks Wayland itself (it runs under X11 through Xwayland too).
[[ -n ${WAYLAND_DISPLAY:-} ]] && packages+=(qt6-wayland)
# cpack's .deb: dpkg-shlibdeps works out its libraries, file tells it which files are programs.
package=(dpkg-dev file)
case "${1:-}" in
--package) packages+=("${package[@]}") ;;
--tests | --coverage)
    packages+=(libgtest-dev libbenchmark-dev)  # the suites; the benchmark builds and smoke-runs
    packages+=(qt6-base-private-dev)           # the window tests switch accessibility on
    packages+=(xvfb xauth openbox xdotool xclip x11-utils imagemagick)  # under a real X server
    packages+=(dbus-daemon dbus-bin fcitx5 fcitx5-chewing fcitx5-frontend-qt6)  # typing Zhuyin there
    packages+=(desktop-file-utils appstream man-db)  # validating the installed files
    packages+=("${package[@]}" binutils lintian)     # building, reading and checking the .deb
    packages+=(shellcheck)                           # the scripts checked
    packages+=(weston qt6-wayland)                   # under a headless Wayland compositor
    packages+=(python3)                              # runs the test under the X server
    packages+=(fonts-dejavu-core)                    # Latin fonts only, for the start-up test
    packages+=(python3-pil)                          # makes pictures to read; reads back the ones saved
    packages+=(python3-numpy strace)                 # the remap test's exhaustive search; files it opens
    packages+=(qt6-image-formats-plugins)            # the WebP and TIFF pictures the reader takes
    packages+=(clang-14 libclang-rt-14-dev)          # libFuzzer and clang's sanitizer runtimes
    packages+=(clang-format-14 clang-tidy-14)        # the format check and the linter
    [[ $1 == --coverage ]] && packages+=(gcovr)
    ;;
--bench)
    packages+=(libgtest-dev libbenchmark-dev qt6-base-private-dev)  # the build it runs makes the suites too
    packages+=(python3-pil python3-matplotlib)  # Pillow's figures beside ours; bench/chart.py draws them
    packages+=(plasma-workspace-wallpapers)      # the photographs bench/remap_peers.py remaps, bench/make_photo.py enlarges
    packages+=(imagemagick pngquant libimagequant-dev time)  # remap's peers; GNU time reads each one's peak memory
    ;;
--fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
"") ;;
*) echo "usage: $0 [--package | --tests | --coverage | --bench | --fuzz]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

sudo=()
if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root, then run this again:" >&2
        echo "    su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'" >&2
        exit 1
    fi
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
