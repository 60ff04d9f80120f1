#!/usr/bin/env bash
# Builds the Windows AnchorForm.exe (MinGW-w64) and shows it under Wine.
#
# With a reachable X display ($DISPLAY) the program opens there, framed by the desktop's own
# window manager, in a prefix of its own (build/windows/wine-prefixes/interactive, at 96
# pixels per inch), and this waits until its window is closed. Without one, it starts a
# display of its own (tests/wine/wine-harness.sh), puts the window through its sizes (as
# designed, enlarged, shrunk, maximised), saves a screenshot of each in ./screenshots/,
# closes the program and stops everything it started. Stopped by INT, TERM or HUP, it stops
# what it started too: the program, the display and the prefix's Wine server.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# shellcheck source=scripts/lib/processes.sh
source scripts/lib/processes.sh

wineserver_started=""
# shellcheck disable=SC2317 # reached through on_exit
cleanup() {
  # The harness needs a while of its own to stop its Wine server and display.
  stop_pid "$AWAITED_PID" 900
  if [[ -n $wineserver_started ]]; then
    timeout -k 5 30 wineserver -k >/dev/null 2>&1 || true
    timeout -k 5 30 wineserver -w >/dev/null 2>&1 || true
  fi
}
on_exit cleanup

# Not cut short by a signal: a package half installed is worse than the wait.
scripts/install-deps.sh
awaited cmake --preset windows >/dev/null
awaited cmake --build --preset windows --target AnchorForm window_step

build=$root/build/windows
exe=$build/app/AnchorForm.exe
step=$build/tests/wine/window-step.exe

if [[ -n ${DISPLAY:-} ]] && timeout 10 xdpyinfo >/dev/null 2>&1; then
  export WINEPREFIX=$build/wine-prefixes/interactive WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wineserver_started=1
  # The desktop's own window manager frames the window; no Wine desktop here.
  awaited tests/wine/make-prefix.sh "$WINEPREFIX" 96
  awaited wine "$exe"
else
  shots=$root/screenshots
  mkdir -p "$shots"
  echo "run: no display; screenshots go to $shots"
  awaited tests/wine/wine-harness.sh --prefix-root "$build/wine-prefixes" --timeout 300 --host -- \
    tests/wine/showcase/showcase.sh "$exe" "$step" "$shots"
fi
