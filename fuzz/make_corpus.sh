#!/usr/bin/env bash
# fuzz/make_corpus.sh: writes the seed corpus of the fuzz target into fuzz/corpus (replacing what is
# there) with a small Qt program, make_corpus.cpp. The files it writes are kept in the repository; run
# this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
# shellcheck disable=SC2046 # pkg-config prints several words on purpose
c++ -std=c++20 -O1 -fPIC -Wall -Wextra -pedantic -DQT_NO_CAST_FROM_ASCII -DQT_NO_KEYWORDS make_corpus.cpp \
    ../tests/support/gridpicture.cpp -I../tests/support \
    $(pkg-config --cflags --libs Qt6Gui) -o "$build/make_corpus"
rm -rf corpus
"$build/make_corpus" corpus
find corpus -type f -printf '%s\n' | awk '{ n++; total += $1 } END { printf "%d files, %d bytes\n", n, total }'
