#!/usr/bin/env bash
# Closing the window ends the program within a second, whatever it is reading. The program is started
# with ten files, each of which takes the decoder seconds before it fails (so that the search goes on
# from one to the next), and its window is closed while the first ones are read: in the search of the
# files named (reading), in the grid guess of --grid auto (guess), or, once a readable picture is shown,
# in the reading ahead of the next file: while playing (ahead) or not (shown), with PICTURE shown first.
# LIMIT_MS (1000 unless given) is the longest the end may take: a build with the sanitizers adds their own
# checks at the end of the process (the leak check scans the whole heap, pictures included).
# Usage (inside with_xvfb.sh): close_while_reading_test.sh SORVANE X11HELPER HOSTILEFILE [MODE [PICTURE [LIMIT_MS]]]
set -euo pipefail
sorvane=$1 helper=$2 maker=$3 mode=${4:-reading} picture=${5:-} limit_ms=${6:-1000}

dir=$(mktemp -d)
status_file="$dir/status"
trap 'pkill -P $$ 2>/dev/null || true; rm -rf "$dir"' EXIT

# 1 + 98 scans and the broken one: the most scans the loader takes (see src/formats/jpegscan.h).
"$maker" late 4096 4096 98 "$dir/slow-1.jpg"
files=("$dir/slow-1.jpg")
for i in $(seq 2 10); do
    cp "$dir/slow-1.jpg" "$dir/slow-$i.jpg"
    files+=("$dir/slow-$i.jpg")
done

options=()
case $mode in
    reading) ;;
    guess) options=(--grid auto) ;;
    ahead) options=(--grid 1x1 --interval 10); files=("$picture" "${files[@]}") ;;
    shown) files=("$picture" "${files[@]}") ;; # the read-ahead starts once the picture is shown
    *) echo "no such mode: $mode"; exit 1 ;;
esac
("$sorvane" "${options[@]}" "${files[@]}"; echo $? >"$status_file") &
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Sorvane$' | head -n 1)
[ -n "$window" ] || { echo "no window named Sorvane"; exit 1; }
if [ "$mode" = ahead ]; then
    sleep 0.5 # the picture is shown
    xdotool key --window "$window" ctrl+p # playing: the next file is read ahead
fi
sleep 0.7 # well into the reading of the files
[ ! -s "$status_file" ] || { echo "the program ended before its window was closed"; exit 1; }

start=$(date +%s%N)
"$helper" close "$window"
for _ in $(seq $((limit_ms / 10 + 200))); do
    [ -s "$status_file" ] && break
    sleep 0.01
done
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ -s "$status_file" ] || { echo "the program did not end within $((limit_ms + 2000)) ms of the close"; exit 1; }
echo "ended ${elapsed_ms} ms after the close, exit code $(cat "$status_file")"
[ "$(cat "$status_file")" -eq 0 ]
[ "$elapsed_ms" -le "$limit_ms" ] || { echo "the program took longer than $limit_ms ms to end"; exit 1; }
