#!/bin/sh
# Cross-compiles the Windows registry reader with its test program and runs it under Wine.
# Usage: run_registry_wintest.sh WORKDIR INCLUDEDIR SOURCE...
# Exits 77 (skipped) when MinGW-w64 or Wine is missing or Wine cannot start.
set -u
work=$1
include=$2
shift 2

skip() {
    echo "SKIPPED: $*"
    exit 77
}

cxx=${MINGW_CXX:-x86_64-w64-mingw32-g++}
command -v "$cxx" >/dev/null 2>&1 || skip "$cxx not found"
"$cxx" --version >/dev/null 2>&1 || skip "$cxx does not start"
wine=$(command -v wine64 || command -v wine) || skip "wine not found"

mkdir -p "$work" || exit 1
exe=$work/registry_wintest.exe
"$cxx" -std=c++20 -Wall -Wextra -pedantic -Werror -O1 -static -I "$include" "$@" -o "$exe" || {
    echo "FAIL: the registry reader does not build for Windows"
    exit 1
}

# Wine of its own, in the build tree: no display, no Mono or Gecko installers, no debug output.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

run() {
    "$wine" "$exe" >"$work/output.txt" 2>"$work/wine-errors.txt"
    status=$?
    # Wait for this prefix's wine server to end, so that nothing outlives the test.
    wineserver -w 2>/dev/null
    return $status
}

start=$(date +%s)
run
status=$?
if ! grep -q '^registry test started' "$work/output.txt" && [ -e "$WINEPREFIX" ]; then
    # A prefix left half made by an earlier run: make it anew once.
    rm -rf "$WINEPREFIX"
    run
    status=$?
fi
cat "$work/output.txt"
echo "(wine run took $(($(date +%s) - start)) s)"
if ! grep -q '^registry test started' "$work/output.txt"; then
    cat "$work/wine-errors.txt"
    skip "wine cannot start (exit status $status)"
fi
exit $status
