#!/usr/bin/env bash
# Builds Sorvane (installing what the build needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORVANE_BUILD_TESTS=OFF
cmake --build build/release
exec build/release/src/sorvane "$@"
