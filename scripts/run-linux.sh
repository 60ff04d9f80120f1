#!/usr/bin/env bash
# Builds the native Linux AnchorForm (Qt) and shows it.
#
# With a reachable X display ($DISPLAY) the program opens there, and this waits until its
# window is closed. Without one, it starts a display of its own with a window manager, puts
# the window through its sizes (as designed, enlarged, shrunk, maximised), saves a screenshot
# of each in ./screenshots/linux/, closes the program and stops everything it started.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target AnchorForm qt_tour

build=$root/build/linux
program=$build/bin/AnchorForm

if [[ -n ${DISPLAY:-} ]] && timeout 10 xdpyinfo >/dev/null 2>&1; then
  "$program"
else
  shots=$root/screenshots/linux
  mkdir -p "$shots"
  echo "run: no display; screenshots go to $shots"
  timeout -k 10 300 "$build/tests/qt/qt_tour" "$program" "$shots"
fi
