#!/usr/bin/env bash
# Builds Sorvane's benchmark in Release (installing what the build needs) and runs it: every figure beside
# its baseline, measured in the same run, as a table. A full run also writes the machine's description and
# the table into docs/performance.md. Arguments go to the benchmark (--only 1,3 runs those figures only).
# Exits 1 when a figure misses its target, 2 when the benchmark could not measure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench

# Figures 8 and 9 measure the program against the image viewers feh and sxiv: they are installed here when
# missing (and only here: the tests never run them). Where they cannot be installed, the benchmark skips
# their figures with a note.
only=all
for ((i = 1; i < $#; i++)); do
    [ "${!i}" = --only ] && j=$((i + 1)) && only=${!j}
done
peers=()
if [ "$only" = all ] || [[ ",$only," =~ ,[89], ]]; then
    for peer in feh sxiv; do
        command -v "$peer" >/dev/null || peers+=("$peer")
    done
fi
if [ ${#peers[@]} -gt 0 ]; then
    echo "Installing the viewers measured against: ${peers[*]}"
    { scripts/as-root.sh apt-get update -qq \
        && scripts/as-root.sh env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -qq --no-install-recommends "${peers[@]}"; } \
        || echo "Could not install ${peers[*]}: the figures against them are skipped"
fi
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
