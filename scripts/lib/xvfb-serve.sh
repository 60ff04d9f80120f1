#!/usr/bin/env bash
# Serves a private virtual X display (scripts/lib/xvfb.sh) to a program that is not a script,
# the Qt tests' driver: writes the display's name to file descriptor FD once a client can
# connect, then stays until it is asked to stop (TERM, INT or HUP) or the server ends, and
# stops the server by its pid on the way out.
#
#   xvfb-serve.sh FD LOG [XVFB OPTION...]
set -euo pipefail
fd=$1
log=$2
shift 2
# shellcheck source=scripts/lib/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
on_exit xvfb_stop
xvfb_start "$log" "$@"
echo "${DISPLAY#:}" >&"$fd"
wait "$XVFB_PID"
