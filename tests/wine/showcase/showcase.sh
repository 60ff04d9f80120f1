#!/usr/bin/env bash
# Runs inside wine-harness.sh --host (DISPLAY and WINEPREFIX are set): opens AnchorForm.exe,
# puts its window through its sizes, saves a screenshot of each, and closes it again.
#
#   showcase.sh ANCHORFORM_EXE WINDOW_STEP_EXE SCREENSHOT_DIR
set -euo pipefail
exe=$1
step=$2
shots=$3

wine "$exe" &
program=$!
# Should a step fail, the program does not outlive the script; the harness then stops the
# rest of Wine.
frames=$(mktemp -d "${TMPDIR:-/tmp}/showcase.XXXXXX")
trap 'kill "$program" 2>/dev/null || true; rm -rf "$frames"' EXIT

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
  echo "run: the screen did not settle; saving it as it is" >&2
}
shoot() {
  settled
  import -display "$DISPLAY" -window root "$shots/$1.png"
  echo "run: saved $shots/$1.png"
}

wine "$step" wait
shoot 1-design
wine "$step" size 754 406
shoot 2-enlarged
wine "$step" size 300 200
shoot 3-shrunk
wine "$step" maximize
shoot 4-maximized
wine "$step" restore
wine "$step" close

for _ in $(seq 200); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
wait "$program"
