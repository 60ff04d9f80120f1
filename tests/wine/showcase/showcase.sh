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
trap 'kill "$program" 2>/dev/null || true' EXIT

shoot() {
  # The window system draws asynchronously; a picture is not a test, so a pause will do.
  sleep 1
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
