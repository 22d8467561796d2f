#!/usr/bin/env bash
# fuzz/run.sh [SECONDS [LIBFUZZER_FLAG...]]: builds the fuzz target into build/fuzz with clang and runs it
# for SECONDS (30 unless given) over a fresh copy of the seed corpus, build/fuzz/run-SECONDSs/corpus,
# which grows with the new inputs it finds. Fails when an input crashes, leaks, runs longer than 10 s or
# takes more than 2 GiB; the input is then written to build/fuzz/run-SECONDSs/found/ and the end of the
# log is shown. The whole log is build/fuzz/run-SECONDSs/fuzz.log. Flags given after SECONDS go to
# libFuzzer as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
[ $# -gt 0 ] && shift
build=build/fuzz
run=$build/run-${seconds}s

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)"

rm -rf "$run"
mkdir -p "$run/corpus" "$run/found"
cp fuzz/corpus/* "$run/corpus/"
# The inputs are written to a folder of this run's own, in memory where /dev/shm is there. It goes at the
# end, with whatever the processes of a crashed or minimising run leave in it.
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
TMPDIR=$(mktemp -d "$shm/sorvane-fuzz-run.XXXXXX")
trap 'rm -rf "$TMPDIR"' EXIT
export TMPDIR
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
# The image libraries print to stderr on every damaged file (-close_fd_mask=2 silences them); libFuzzer
# and the sanitizers still report to the log.
flags=(-max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048
       -dict=fuzz/pictures.dict -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$run/found/")
echo "Fuzzing for ${seconds} s: $build/droppedpicture_fuzzer ${flags[*]} $* $run/corpus"
# LeakSanitizer's own tracer now and then crashes while it stops the threads for a leak check (signal 11,
# whatever the input: the unit it then writes is the empty one). That is the sanitizer failing, not the
# program: it is told as such and the run is made again, up to three runs in all.
for attempt in 1 2 3; do
    status=0
    "$build/droppedpicture_fuzzer" "${flags[@]}" "$@" "$run/corpus" >"$run/fuzz.log" 2>&1 || status=$?
    [ "$status" -ne 0 ] && grep -q '^Tracer caught signal' "$run/fuzz.log" \
        && grep -q 'LeakSanitizer has encountered a fatal error' "$run/fuzz.log" || break
    echo "Run $attempt: LeakSanitizer's tracer crashed (its own fault, not an input's); running again."
    rm -f "$run/found/crash-da39a3ee5e6b4b0d3255bfef95601890afd80709" # the empty unit it wrote
done
if [ "$status" -ne 0 ]; then
    tail -n 80 "$run/fuzz.log"
    echo "The fuzz target failed (exit status $status); the input is in $run/found/"
    exit 1
fi
grep -E '^(#[0-9]+.*DONE|stat::)' "$run/fuzz.log"
echo "Corpus: $(find fuzz/corpus -type f | wc -l) seed files," \
     "$(find "$run/corpus" -type f | wc -l) after fuzzing"
