#!/usr/bin/env bash
# under_openbox.sh COMMAND [ARGS...]: runs the command in an X server of its own (with_xvfb.sh) with the
# openbox window manager in it, so that windows get a real frame: borders and a title bar.
# Exits 77 (skipped) when a tool is missing, except in CI (CI=true), where that is a failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --in-xvfb ]; then
    missing=()
    for tool in Xvfb openbox xprop xwininfo xdotool; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "not installed: ${missing[*]} (scripts/install-deps.sh test installs them)"
        [ "${CI:-}" = true ] && exit 1
        exit 77
    fi
    exec "$here/with_xvfb.sh" "$0" --in-xvfb "$@"
fi
shift

# openbox reads and writes nothing of the user's: its configuration and cache go to a directory of its own.
wm_home=$(mktemp -d)
XDG_CONFIG_HOME="$wm_home" XDG_CACHE_HOME="$wm_home" openbox --sm-disable >"$wm_home/log" 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; rm -rf "$wm_home"' EXIT

# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || { echo "openbox did not start"; cat "$wm_home/log"; exit 1; }
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not come up"; exit 1; }

"$@"
