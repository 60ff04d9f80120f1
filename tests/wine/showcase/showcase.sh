#!/usr/bin/env bash
# Runs inside wine-harness.sh --host (DISPLAY and WINEPREFIX are set): opens AnchorForm.exe,
# puts its window through its sizes, saves a screenshot of the screen at each, and closes it
# again. With --design it takes one picture only: the window as designed, cropped to the
# window with its frame (the README's, at the prefix's density; scripts/screenshots.sh).
# Whatever it started is stopped by its pid when it ends, also on INT, TERM or HUP; the
# harness then stops the rest of Wine.
#
#   showcase.sh ANCHORFORM_EXE WINDOW_STEP_EXE SCREENSHOT_DIR
#   showcase.sh --design ANCHORFORM_EXE WINDOW_STEP_EXE PNG_FILE
set -euo pipefail
# shellcheck source=scripts/lib/processes.sh
source "$(dirname "$0")/../../../scripts/lib/processes.sh"

design=""
if [[ ${1:-} == --design ]]; then
  design=1
  shift
fi
exe=$1
step=$2
target=$3

program=""
frames=$(mktemp -d "${TMPDIR:-/tmp}/showcase.XXXXXX")
# shellcheck disable=SC2317 # reached through on_exit
cleanup() {
  stop_pid "$AWAITED_PID"
  stop_pid "$program"
  rm -rf "$frames"
}
on_exit cleanup

wine "$exe" &
program=$!

# The step has painted the window, but the window system may still be drawing it: wait until
# two pictures of the screen in a row are the same (up to 10 s), then keep that one.
settled() {
  local previous=$frames/previous.rgb current=$frames/current.rgb
  import -display "$DISPLAY" -window root "rgb:$previous"
  for _ in $(seq 100); do
    import -display "$DISPLAY" -window root "rgb:$current"
    cmp -s "$previous" "$current" && return 0
    mv "$current" "$previous"
    sleep 0.1
  done
  echo "showcase: the screen did not settle; saving it as it is" >&2
}
shoot() {
  settled
  import -display "$DISPLAY" -window root "$target/$1.png"
  echo "run: saved $target/$1.png"
}
window_step() { awaited wine "$step" "$@"; }

if [[ -n $design ]]; then
  window_step wait >/dev/null
  settled
  read -r left top width height < <(wine "$step" bounds | tr -d '\r')
  import -display "$DISPLAY" -window root -crop "${width}x${height}+${left}+${top}" +repage "$target"
else
  window_step wait
  shoot 1-design
  window_step size 754 406
  shoot 2-enlarged
  window_step size 300 200
  shoot 3-shrunk
  window_step maximize
  shoot 4-maximized
  window_step restore
fi
window_step close

# Closed as a user closes it: it ends by itself, in a while.
if ! ends_within "$program" 200; then
  echo "showcase: AnchorForm.exe did not end within 20 s of closing its window" >&2
  exit 1
fi
status=0
wait "$program" || status=$?
program=""
exit "$status"
