#!/usr/bin/env bash
# Builds Sorvane and runs every test: once in a normal build with warnings as errors, then the fuzz target
# for a short while, then every test once more under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer. Installs what the tests need first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_WERROR=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --no-tests=error

# The fuzz target, built with clang (libFuzzer, ASan, UBSan) as a CMake project of its own in build/fuzz:
# 30 s of arbitrary bytes dropped on the window as picture files, starting from a copy of the committed
# seed corpus. A crash, leak, hang or memory overrun fails the tests.
fuzz/run.sh 30

sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSORVANE_WERROR=ON \
      -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs" --no-tests=error
