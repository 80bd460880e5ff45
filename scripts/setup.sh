#!/usr/bin/env bash
# Installs from Debian 12 what building (with --tests, testing; with --bench, benchmarking)
# needs and is missing.
# Uses sudo when not root. Installs nothing when everything is there.
set -euo pipefail

packages=(cmake ninja-build g++ qt6-base-dev libgtest-dev libbenchmark-dev fonts-noto-cjk)
packages+=(libxcb1-dev)  # tells whether the X server's connection broke
# In a Wayland session the program speaks Wayland itself (it runs under X11 through Xwayland too).
[[ -n ${WAYLAND_DISPLAY:-} ]] && packages+=(qt6-wayland)
if [[ "${1:-}" == "--tests" ]]; then
    # The screenshot and the tests under a real X server.
    packages+=(xvfb xauth openbox xdotool xclip x11-utils imagemagick)
    # Validating the installed files and building the .deb.
    packages+=(desktop-file-utils appstream dpkg-dev file)
    # The program under a headless Wayland compositor.
    packages+=(weston qt6-wayland)
    packages+=(python3)  # runs the test under the X server
    packages+=(fonts-dejavu-core)  # a Latin-only font set, for the start-up test without CJK fonts
elif [[ "${1:-}" == "--bench" ]]; then
    packages+=(python3-pil)  # for Pillow's figures beside ours
fi
if [[ "${1:-}" == "--tests" || "${1:-}" == "--fuzz" ]]; then
    packages+=(clang-14 libclang-rt-14-dev)  # libFuzzer and clang's sanitizer runtimes
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

sudo=()
((EUID != 0)) && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
