#!/usr/bin/env bash
# cmake --install of the build tree into a temporary prefix puts every file in its standard place.
# Usage: check_install.sh BUILD_DIR CONFIG EXPECTED_FILES READER_TYPES
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$1 config=$2 expected=$3 reader_types=$4
need cmake desktop-file-validate appstreamcli readelf man gzip zcat strings xmllint

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" ${config:+--config "$config"} --prefix "$tmp/root/usr" >"$tmp/install.log" ||
    { cat "$tmp/install.log"; fail "cmake --install failed"; }
check_installed_tree "$tmp/root" "$expected" "$reader_types"
echo "cmake --install: $(wc -l <"$expected") files in their places"
