#!/bin/sh
# Cross-compiles the Windows registry reader with its test program and runs it under Wine.
# Usage: run_registry_wintest.sh WORKDIR INCLUDEDIR SOURCE...
# Exits 77 (skipped) when MinGW-w64 or Wine is missing or Wine cannot start; in CI (CI=true) that is a
# failure instead, since a test that skips there has not run.
set -u
work=$1
include=$2
shift 2

skip() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL (CI=true, so this cannot be skipped): $*"
        exit 1
    fi
    echo "SKIPPED: $*"
    exit 77
}

cxx=${MINGW_CXX:-x86_64-w64-mingw32-g++}
command -v "$cxx" >/dev/null 2>&1 || skip "$cxx not found"
"$cxx" --version >/dev/null 2>&1 || skip "$cxx does not start"
# Debian's wine package puts wine on the PATH; wine64 alone leaves its loader under /usr/lib/wine.
wine=$(command -v wine || command -v wine64 || ls /usr/lib/wine/wine64 2>/dev/null) || skip "wine not found"
wineserver=$(command -v wineserver || ls /usr/lib/wine/wineserver 2>/dev/null) || skip "wineserver not found"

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
    "$wineserver" -w 2>/dev/null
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
