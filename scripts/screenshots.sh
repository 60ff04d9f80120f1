#!/usr/bin/env bash
# Redraws the README's pictures, docs/screenshots/{windows,linux}-{1x,2x}.png: each program's
# window as designed, cropped to the window with its frame, on a screen of 96 pixels per inch
# (1x) and of 192 (2x). Windows: AnchorForm.exe under Wine, in the test prefixes (Wine's
# fonts, Japanese linked for the caption). Linux: the Qt program on Xvfb with openbox.
# Everything it starts, it stops by process id.
#
#   scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/docs/screenshots

# ---- inside wine-harness.sh --host: DISPLAY and WINEPREFIX are set ----
if [[ ${1:-} == --wine-shot ]]; then
  exe=$2 step=$3 file=$4
  wine "$exe" &
  program=$!
  trap 'kill "$program" 2>/dev/null || true' EXIT
  wine "$step" wait >/dev/null
  read -r left top width height < <(wine "$step" bounds | tr -d '\r')
  import -display "$DISPLAY" -window root -crop "${width}x${height}+${left}+${top}" +repage "$file"
  wine "$step" close
  for _ in $(seq 200); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  exit 0
fi

scripts/install-deps.sh
mkdir -p "$out"

cmake --preset windows >/dev/null
cmake --build --preset windows --target AnchorForm window_step
windows=$root/build/windows
for scale in 1 2; do
  tests/wine/wine-harness.sh --prefix-root "$windows/wine-prefixes" --dpi $((96 * scale)) --timeout 300 --host -- \
    "$0" --wine-shot "$windows/app/AnchorForm.exe" "$windows/tests/wine/window-step.exe" "$out/windows-${scale}x.png"
  echo "screenshots: $out/windows-${scale}x.png"
done

cmake --preset linux >/dev/null
cmake --build --preset linux --target AnchorForm
program=$root/build/linux/bin/AnchorForm
# shellcheck source=scripts/lib/xvfb.sh
source scripts/lib/xvfb.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/screenshots.XXXXXX")
pids=()
stop() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop_pid "${pids[i]}"; done
  pids=()
  xvfb_stop
}
trap 'stop; rm -rf "$work"' EXIT
fail() { echo "screenshots: $*" >&2; exit 1; }

# Openbox sets _NET_SUPPORTING_WM_CHECK as soon as it takes the root window's map requests,
# but drops those that come while it is still starting: a window mapped then stays unmapped
# for good. Only a window it has managed (given WM_STATE) shows that it is ready, so a probe
# window is mapped again each round until it is.
has_property() {  # root|WINDOW-ID PROPERTY TEXT: the property is set and shows TEXT
  local shown where=(-id "$1")
  [[ $1 == root ]] && where=(-root)
  shown=$(timeout 5 xprop "${where[@]}" "$2" 2>/dev/null) || return 1
  [[ $shown == *"$3"* ]]
}
wait_for_window_manager() {
  local wm=$1 deadline=$((SECONDS + 60)) probe="" managed=""
  until has_property root _NET_SUPPORTING_WM_CHECK 'window id'; do
    kill -0 "$wm" 2>/dev/null || { cat "$work/openbox.log" >&2; fail "openbox exited"; }
    ((SECONDS < deadline)) || fail "openbox did not start within 60 s"
    sleep 0.1
  done
  xmessage -name anchorform-wm-probe -geometry 10x10+0+0 probe >/dev/null 2>&1 &
  local probe_pid=$!
  while [[ -z $managed ]] && ((SECONDS < deadline)) && kill -0 "$wm" 2>/dev/null; do
    [[ -n $probe ]] || probe=$(timeout 5 xdotool search --classname '^anchorform-wm-probe$' 2>/dev/null | head -n1) || true
    if [[ -z $probe ]]; then
      sleep 0.1
      continue
    fi
    timeout 5 xdotool windowmap "$probe" 2>/dev/null || true
    for _ in $(seq 20); do
      if has_property "$probe" WM_STATE 'window state'; then
        managed=1
        break
      fi
      sleep 0.1
    done
  done
  kill "$probe_pid" 2>/dev/null || true
  wait "$probe_pid" 2>/dev/null || true
  if [[ -z $managed ]]; then
    cat "$work/openbox.log" >&2
    fail "openbox did not manage a window within 60 s"
  fi
}

for scale in 1 2; do
  xvfb_start "$work/xvfb.log" -screen 0 1600x1200x24 -nolisten tcp -noreset || exit 1
  # As xrdb writes it: Qt reads the value after a tab, up to the line's end.
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:"$'\t'"$((96 * scale))"$'\n'
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for_window_manager "${pids[-1]}"
  "$program" &
  pids+=($!)
  window=$(timeout 60 xdotool search --sync --onlyvisible --pid "${pids[-1]}" | head -n1)
  # Until the window keeps its size for a second, and has painted: a picture, not a test.
  size=""
  for _ in $(seq 30); do
    now=$(xwininfo -id "$window" | grep -E '^ *(Width|Height):' | tr -d ' \n')
    [[ $now == "$size" ]] && break
    size=$now
    sleep 1
  done
  import -frame -window "$window" "$out/linux-${scale}x.png"
  echo "screenshots: $out/linux-${scale}x.png"
  stop
done
