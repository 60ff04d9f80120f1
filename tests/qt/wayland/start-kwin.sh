#!/usr/bin/env bash
# KDE's compositor, KWin, on a virtual output, and no X server. Debian gives kwin_wayland a
# file capability (to raise its own resource limits), which a process that may not gain it
# cannot run at all ("Operation not permitted"), so it runs from a plain copy; KWin takes its
# own platform plugin only under its own name.
# shellcheck source=tests/qt/wayland/compositor.sh
source "$(dirname "$0")/compositor.sh"

mkdir -p "$HOME/bin"
cp /usr/bin/kwin_wayland "$HOME/bin/kwin_wayland"
run_compositor "$HOME/bin/kwin_wayland" --virtual --width 1280 --height 800 --scale "$scale" \
  --no-lockscreen --no-global-shortcuts --no-kactivities
