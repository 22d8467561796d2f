#!/usr/bin/env bash
# The built program in a real X server: its window "Sorvane" appears, a screenshot of it is saved, and
# closing it as a title bar's close box does ends the program with exit code 0.
# Usage (inside with_xvfb.sh): startup_test.sh SORVANE X11HELPER SCREENSHOT
set -euo pipefail
sorvane=$1 helper=$2 screenshot=$3

status_file=$(mktemp)
("$sorvane"; echo $? >"$status_file") &
trap 'pkill -P $$ 2>/dev/null || true; rm -f "$status_file"' EXIT

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Sorvane$' | head -n 1)
[ -n "$window" ] || { echo "no window named Sorvane"; exit 1; }
sleep 0.5 # let the first paint land
"$helper" screenshot "$screenshot"
echo "screenshot: $screenshot"

"$helper" close "$window"
for _ in $(seq 100); do
    [ -s "$status_file" ] && break
    sleep 0.1
done
[ -s "$status_file" ] || { echo "the program did not end after its window was closed"; exit 1; }
status=$(cat "$status_file")
echo "exit code: $status"
[ "$status" -eq 0 ]
