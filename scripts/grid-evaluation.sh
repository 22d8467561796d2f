#!/usr/bin/env bash
# grid-evaluation.sh [BUILD]: builds the evaluation set of grid detection from pictures that Debian packages
# ship (photographs of scikit-image's data, wallpapers and login screens, logos), fetched with apt-get
# download and unpacked, never installed; composes bursts, contact sheets, thumbnails and sprite sheets
# from them (tests/core/gridevaluation.cpp) and prints the table of docs/grid-detection.md.
set -euo pipefail
build=${1:-build/dev}
cache=$build/grid-evaluation
packages=(python3-skimage desktop-base lomiri-wallpapers)

mkdir -p "$cache/debs" "$cache/sources"
cache=$(cd "$cache" && pwd)
for package in "${packages[@]}"; do
    if ! ls "$cache/debs/${package}"_*.deb >/dev/null 2>&1; then
        (cd "$cache/debs" && apt-get download -qq "$package" 2>&1 | grep -v "unsandboxed" || true)
    fi
    mkdir -p "$cache/unpacked/$package"
    dpkg-deb -x "$cache/debs/${package}"_*.deb "$cache/unpacked/$package"
done

data=$cache/unpacked/python3-skimage/usr/lib/python3/dist-packages/skimage/data
base=$cache/unpacked/desktop-base/usr/share
sources=$cache/sources
for name in astronaut.png camera.png chelsea.png coffee.png coins.png rocket.jpg hubble_deep_field.jpg \
            motorcycle_left.png retina.jpg moon.png brick.png grass.png gravel.png page.png ihc.png horse.png; do
    cp "$data/$name" "$sources/"
done
cp "$cache/unpacked/lomiri-wallpapers/usr/share/backgrounds/warty-final-ubuntu.png" "$sources/"
for theme in joy lines softwaves spacefun; do
    cp "$base/desktop-base/$theme-theme/login/sddm-preview.jpg" "$sources/sddm-$theme.jpg"
done
for theme in softwaves joy futureprototype; do
    cp "$base/desktop-base/$theme-theme/grub/grub-16x9.png" "$sources/$theme.png"
done
cp "$base/plymouth/themes/moonlight/background.png" "$sources/moonlight.png"
cp "$base/desktop-base/debian-logos/logo-256.png" "$base/desktop-base/debian-logos/logo-128.png" "$sources/"
cp "$base/plymouth/themes/emerald/debian.png" "$base/plymouth/themes/lines/electron.png" \
   "$base/plymouth/themes/futureprototype/logo_circle.png" "$sources/"

export QT_QPA_PLATFORM=offscreen
cmake --build "$build" --target gridevaluation >/dev/null
rm -rf "$cache/set"
"$build/tests/core/gridevaluation" make "$sources" "$cache/set"
"$build/tests/core/gridevaluation" "$cache/set"
