#!/usr/bin/env bash
# GNOME's compositor, mutter, headless with one virtual monitor, and no X server. GNOME keeps a
# user's scale in its settings (org.gnome.desktop.interface scaling-factor), where mutter
# reads it; without a session's settings database they are a keyfile in the user's folder.
# shellcheck source=tests/qt/wayland/compositor.sh
source "$(dirname "$0")/compositor.sh"

settings="$HOME/.config/glib-2.0/settings"
mkdir -p "$settings"
printf '[org/gnome/desktop/interface]\nscaling-factor=uint32 %s\n' "$scale" >"$settings/keyfile"
export GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME="$HOME/.config"

run_compositor mutter --wayland --headless --no-x11 --virtual-monitor 1280x800
