#!/usr/bin/env bash
# sway, headless (its outputs exist only in memory), software rendering, no X server. Every
# window floats, without borders, where the tests may move and size it.
# shellcheck source=tests/qt/wayland/compositor.sh
source "$(dirname "$0")/compositor.sh"

cat >"$HOME/sway.conf" <<CONFIG
xwayland disable
default_border none
default_floating_border none
floating_minimum_size 1 x 1
floating_maximum_size -1 x -1
focus_on_window_activation none
for_window [app_id=".*"] floating enable
output * bg #303030 solid_color
output HEADLESS-1 scale $scale
CONFIG
export WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
run_compositor sway -c "$HOME/sway.conf"
