#!/usr/bin/env bash
# Builds the native Linux AnchorForm (Qt) and shows it.
#
# With a reachable X display ($DISPLAY) the program opens there, and this waits until its
# window is closed. Without one, the Qt tour (tests/qt/Tour.cpp) starts a display of its own
# with a window manager, puts the window through its sizes (as designed, enlarged, shrunk,
# maximised), saves a screenshot of each in ./screenshots/linux/, closes the program and
# stops everything it started. Stopped by INT, TERM or HUP, it stops what it started too.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# shellcheck source=scripts/lib/processes.sh
source scripts/lib/processes.sh

# shellcheck disable=SC2317 # reached through on_exit
cleanup() {
  # The tour stops its display, window manager and program itself; that takes a moment.
  stop_pid "$AWAITED_PID" 300
}
on_exit cleanup

# Not cut short by a signal: a package half installed is worse than the wait.
scripts/install-deps.sh
awaited cmake --preset linux >/dev/null
awaited cmake --build --preset linux --target AnchorForm qt_tour

build=$root/build/linux
program=$build/bin/AnchorForm

if [[ -n ${DISPLAY:-} ]] && timeout 10 xdpyinfo >/dev/null 2>&1; then
  awaited "$program"
else
  shots=$root/screenshots/linux
  mkdir -p "$shots"
  echo "run: no display; screenshots go to $shots"
  awaited timeout -k 10 300 "$build/tests/qt/qt_tour" "$program" "$shots"
fi
