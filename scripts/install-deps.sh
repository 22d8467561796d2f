#!/usr/bin/env bash
# install-deps.sh build|test|bench: installs the Debian packages that building (or building and testing, or
# building and running the benchmark) needs, if any is missing. Uses sudo when not run as root.
set -euo pipefail

build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
                qt6-image-formats-plugins libgl-dev fonts-ipafont-gothic
                libgif-dev libimagequant-dev libwebp-dev libjpeg62-turbo-dev)
# What running the window needs beside the libraries (the window's tests as well): Qt's Japanese texts.
run_packages=(qt6-translations-l10n)
test_packages=(xvfb xdotool openbox x11-utils
               libxcb1-dev clang libclang-rt-14-dev mingw-w64 g++-mingw-w64-x86-64 wine wine64
               desktop-file-utils appstream dpkg-dev libxml2-utils man-db groff-base)
# The benchmark's X server of its own, on which it starts the program beside other viewers, and the
# library it watches their windows with.
bench_packages=(xvfb libxcb1-dev)

packages=("${build_packages[@]}" "${run_packages[@]}")
[ "${1:-build}" = test ] && packages+=("${test_packages[@]}")
[ "${1:-build}" = bench ] && packages+=("${bench_packages[@]}")

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
