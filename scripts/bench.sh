#!/usr/bin/env bash
# Builds Sorvane's benchmark in Release (installing what the build needs) and runs it: every figure beside
# its baseline, measured in the same run, as a table. A full run also writes the machine's description and
# the table into docs/performance.md. Arguments go to the benchmark (--only 1,3 runs those figures only).
# Exits 1 when a figure misses its target, 2 when the benchmark could not measure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake --preset bench
cmake --build --preset bench

results=$(mktemp)
trap 'rm -f "$results"' EXIT
status=0
build/bench/bench/sorvane_bench --markdown "$results" "$@" || status=$?
[ "$status" -le 1 ] || exit "$status"

if [ $# -eq 0 ]; then
    # The results replace what stands between the two markers of the document.
    doc=docs/performance.md
    awk -v results="$results" '
        /^<!-- results: begin -->$/ { print; while ((getline line < results) > 0) print line; skip = 1; next }
        /^<!-- results: end -->$/ { skip = 0 }
        !skip { print }
    ' "$doc" > "$doc.new"
    mv "$doc.new" "$doc"
    echo "Results written to $doc"
fi
exit "$status"
