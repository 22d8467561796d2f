#!/usr/bin/env bash
# Builds Sorvane (installing what the build needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake --preset release
cmake --build --preset release
exec build/release/src/sorvane "$@"
