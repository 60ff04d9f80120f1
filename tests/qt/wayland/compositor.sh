# shellcheck shell=bash
# What every compositor's start shares. Sourced by start-<compositor>.sh, which the tests run
# as the desktop's user on the session's bus, with HOME and XDG_RUNTIME_DIR the session's own
# folder, as a desktop's login starts its compositor:
#
#   start-<compositor>.sh SCALE     its one output at SCALE (1, 2, 1.5: as its settings take it)
#
#   run_compositor COMMAND...       becomes the compositor (the tests stop it by this pid), in
#                                   the session's folder, where it makes its socket

set -euo pipefail
scale=${1:?"usage: $0 SCALE"}
[[ $scale =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "$0: not a scale: $scale" >&2; exit 2; }
[[ -n ${XDG_RUNTIME_DIR:-} && -n ${HOME:-} ]] || { echo "$0: no session folder" >&2; exit 2; }
# A compositor that can reach an X display would open its windows there instead.
unset DISPLAY WAYLAND_DISPLAY

run_compositor() {
  cd "$XDG_RUNTIME_DIR"
  exec "$@"
}
