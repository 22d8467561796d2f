#!/usr/bin/env bash
# on_processors.sh N COMMAND...: runs COMMAND on the first N of the processors this process may use, as
# `taskset` pins it. Fails, rather than runs on more, where fewer than N are there.
set -euo pipefail
wanted=$1
shift
list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
cpus=()
IFS=, read -ra ranges <<< "$list"
for range in "${ranges[@]}"; do
    if [[ $range == *-* ]]; then
        for ((cpu = ${range%-*}; cpu <= ${range#*-}; cpu++)); do cpus+=("$cpu"); done
    else
        cpus+=("$range")
    fi
done
if [ "${#cpus[@]}" -lt "$wanted" ]; then
    echo "on_processors.sh: $wanted processors wanted, ${#cpus[@]} allowed ($list)" >&2
    exit 1
fi
chosen=$(IFS=,; echo "${cpus[*]:0:$wanted}")
exec taskset -c "$chosen" "$@"
