#!/usr/bin/env bash
# with_xvfb.sh COMMAND [ARGS...]: runs the command against an X server of its own, on a free display,
# with no D-Bus session bus (Qt otherwise waits for one for seconds after start).
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is not installed"
    [ "${CI:-}" = true ] && exit 1 # a test that skips in CI has not run
    exit 77
fi

fifo_dir=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo_dir/display" >"$fifo_dir/log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display <"$fifo_dir/display" || { echo "Xvfb did not start"; cat "$fifo_dir/log"; exit 1; }

export DISPLAY=":$display" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: XDG_RUNTIME_DIR="$fifo_dir"
chmod 700 "$fifo_dir"
"$@"
