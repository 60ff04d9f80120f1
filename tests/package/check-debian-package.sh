#!/usr/bin/env bash
# Checks of the Debian package, one aspect per call:
#   lintian       Debian's own checks: no error and no warning (its notes are shown)
#   declarations  the desktop entry, the AppStream metainfo and the icons it names
#   depends       Depends names Qt's libraries and the package of the X11 platform plugin
#                 Qt loads at run time; Recommends the Wayland plugin and the fonts
#
#   check-debian-package.sh ASPECT DEB XCB_PLATFORM_PLUGIN
set -uo pipefail
aspect=$1
deb=$2
xcb_plugin=$3
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

[[ -f $deb ]] || { echo "FAIL: no $deb" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/check-deb.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

case "$aspect" in
  lintian)
    timeout -k 10 500 lintian --fail-on error,warning --display-info "$deb" || fail "lintian"
    ;;
  declarations)
    dpkg-deb -x "$deb" "$work" || exit 1
    desktop=$work/usr/share/applications/AnchorForm.desktop
    desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
    metainfo=("$work"/usr/share/metainfo/*.metainfo.xml)
    [[ ${#metainfo[@]} -eq 1 && -f ${metainfo[0]} ]] || fail "not one metainfo file: ${metainfo[*]}"
    appstreamcli validate --no-net "${metainfo[0]}" || fail "appstreamcli validate ${metainfo[0]}"
    # The metainfo launches the desktop entry, whose icon the theme has in every size.
    grep -q '<launchable type="desktop-id">AnchorForm.desktop</launchable>' "${metainfo[0]}" || fail "the metainfo launches no AnchorForm.desktop"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    for size in 16 24 32 48 256; do
      png=$work/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
      [[ $(file -b "$png") == "PNG image data, $size x $size"* ]] || fail "$png: $(file -b "$png")"
    done
    exec_name=$(sed -n 's/^Exec=//p' "$desktop")
    [[ -x $work/usr/bin/$exec_name ]] || fail "Exec=$exec_name is not in /usr/bin"
    ;;
  depends)
    depends=$(dpkg-deb -f "$deb" Depends)
    recommends=$(dpkg-deb -f "$deb" Recommends)
    echo "Depends: $depends"
    echo "Recommends: $recommends"
    plugin_package=$(dpkg-query -S "$xcb_plugin" | sed -n '1s/:.*//p')
    [[ -n $plugin_package ]] || fail "no package holds $xcb_plugin"
    names=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//')
    for package in libqt6core6 libqt6gui6 libqt6widgets6 "$plugin_package" libc6 libstdc++6; do
      grep -qx "$package" <<<"$names" || fail "Depends does not name $package"
    done
    names=$(echo "$recommends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//')
    for package in qt6-wayland fonts-wine fonts-ipafont-gothic; do
      grep -qx "$package" <<<"$names" || fail "Recommends does not name $package"
    done
    ;;
  *)
    echo "check-debian-package: unknown aspect $aspect" >&2
    exit 2
    ;;
esac
exit "$failed"
