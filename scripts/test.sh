#!/usr/bin/env bash
# Builds Sorvane and runs every test: once in a normal build with warnings as errors, then the fuzz target
# for a short while, then every test once more under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer. Installs what the tests need first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=$(nproc)

# The configurations are the presets of CMakePresets.json; each builds in build/<preset>.
cmake --preset test
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"

# The fuzz target, built with clang (libFuzzer, ASan, UBSan) as a CMake project of its own in build/fuzz:
# 30 s of arbitrary bytes dropped on the window as picture files, starting from a copy of the committed
# seed corpus. A crash, leak, hang or memory overrun fails the tests.
fuzz/run.sh 30

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
