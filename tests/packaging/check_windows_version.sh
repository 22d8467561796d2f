#!/usr/bin/env bash
# The Windows executable's version record, as the build configures it from the project's version: MinGW's
# windres compiles it, and the compiled record carries the version numbers and texts.
# Usage: check_windows_version.sh RC_FILE VERSION
set -euo pipefail
source "$(dirname "$0")/common.sh"
rc=$1 version=$2
need x86_64-w64-mingw32-windres iconv

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-windres -c 65001 -O coff "$rc" -o "$work/version.o" || fail "windres cannot compile $rc"
x86_64-w64-mingw32-windres -c 65001 -O rc "$rc" -o "$work/expanded.rc" || fail "windres cannot read $rc"

IFS=. read -r major minor patch <<<"$version"
grep -q "FILEVERSION $major, *$minor, *$patch, *0" "$work/expanded.rc" || fail "the file version is not $version.0"
grep -q "PRODUCTVERSION $major, *$minor, *$patch, *0" "$work/expanded.rc" || fail "the product version is not $version.0"
text=$(printf '%d.%02d' "$major" "$minor")
# The string table is UTF-16 in the compiled record: look for the texts' bytes in hexadecimal.
hex() { od -An -tx1 -v | tr -d ' \n'; }
compiled=$(hex <"$work/version.o")
holds() { [[ $compiled == *"$(printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | hex)"* ]]; }
holds "$text" || fail "the version text is not $text"
holds 連写された画像を一枚づつ表示します｡ || fail "the comment is missing"
echo "version record: $version.0, \"$text\""
