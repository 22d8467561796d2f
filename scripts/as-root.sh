#!/usr/bin/env bash
# as-root.sh COMMAND [ARGS...]: runs the command as root, directly when already root (where sudo may not
# be installed), through sudo otherwise.
set -euo pipefail
if [ "$(id -u)" -eq 0 ]; then
    exec "$@"
fi
exec sudo "$@"
