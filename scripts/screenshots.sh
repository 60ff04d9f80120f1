#!/usr/bin/env bash
# Redraws the README's pictures, docs/screenshots/{windows,linux}-{1x,2x}.png: each program's
# window as designed, cropped to the window with its frame, on a screen of 96 pixels per inch
# (1x) and of 192 (2x). Windows: AnchorForm.exe under Wine on a private display, in the test
# prefixes (Wine's fonts, Japanese linked for the caption), by the showcase
# (tests/wine/showcase/showcase.sh --design). Linux: the Qt program on a private display with
# openbox, by the Qt tour (tests/qt/Tour.cpp, qt_tour --design). Each picture is taken only
# once the window shows the layout the shared table expects. Everything it starts is stopped
# by its process id, also when this is stopped by INT, TERM or HUP.
#
#   scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/docs/screenshots
# shellcheck source=scripts/lib/processes.sh
source scripts/lib/processes.sh

# shellcheck disable=SC2317 # reached through on_exit
cleanup() {
  # The harness and the tour need a while of their own to stop what they started.
  stop_pid "$AWAITED_PID" 900
}
on_exit cleanup

# Not cut short by a signal: a package half installed is worse than the wait.
scripts/install-deps.sh
mkdir -p "$out"

awaited cmake --preset windows >/dev/null
awaited cmake --build --preset windows --target AnchorForm window_step
windows=$root/build/windows
for scale in 1 2; do
  awaited tests/wine/wine-harness.sh --prefix-root "$windows/wine-prefixes" --dpi $((96 * scale)) --timeout 300 --host -- \
    tests/wine/showcase/showcase.sh --design "$windows/app/AnchorForm.exe" "$windows/tests/wine/window-step.exe" \
    "$out/windows-${scale}x.png"
  echo "screenshots: $out/windows-${scale}x.png"
done

awaited cmake --preset linux >/dev/null
awaited cmake --build --preset linux --target AnchorForm qt_tour
linux=$root/build/linux
for scale in 1 2; do
  awaited timeout -k 10 300 "$linux/tests/qt/qt_tour" --design $((96 * scale)) "$linux/bin/AnchorForm" \
    "$out/linux-${scale}x.png"
  echo "screenshots: $out/linux-${scale}x.png"
done
