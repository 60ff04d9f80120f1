#!/usr/bin/env bash
# Makes a Wine prefix for AnchorForm, once: a 64-bit prefix with the screen density asked
# for, Wine's own fonts (Tahoma, Marlett for the caption buttons) and a Japanese font
# linked to Tahoma for the caption (and standing in for the face Wine falls back to for
# Japanese typed into the controls), and optionally Wine's desktop window for every program.
# Ends the prefix's wineserver before it returns, so the registry is on disk.
#
#   make-prefix.sh PREFIX DPI [DESKTOP_SIZE]     e.g. make-prefix.sh /tmp/p 192 1600x1200
set -uo pipefail

prefix=$1
dpi=$2
desktop=${3:-}

export WINEPREFIX=$prefix WINEARCH=win64
# The loader's own errors (channel virtual) name a start that Wine lost (below).
export WINEDEBUG=${WINEDEBUG:--all},err+virtual
# No Mono or Gecko: nothing here needs them, and their installers would wait for a click. No
# menu builder: a new prefix would otherwise register its programs in the build machine's menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

ready="$prefix/.anchorform-ready"
settings="dpi=$dpi desktop=${desktop:-none} fonts=wine,ipagothic-linked,ipagothic-fallback"
[[ -f $ready && $(cat "$ready") == "$settings" ]] && exit 0

# shellcheck source=scripts/lib/processes.sh
source "$(dirname "$0")/../../scripts/lib/processes.sh"
log=$(mktemp "${TMPDIR:-/tmp}/make-prefix.XXXXXX")
# shellcheck disable=SC2317 # reached through on_exit
forget_log() { rm -f "$log"; }
on_exit forget_log
fail() {
  cat "$log" >&2
  echo "make-prefix: $*" >&2
  timeout -k 5 30 wineserver -k >/dev/null 2>&1
  exit 1
}
# Now and then Wine's loader cannot start a process, before any of it runs: "failed to map the
# shared user data: c0000018" (its fixed address taken), or "could not load kernel32.dll". That
# start is Wine's loss, and is made again.
lost_start() {  # OUTPUT: the loader's words, if it lost the start
  grep -m1 -E 'failed to map the shared user data|could not load kernel32\.dll' "$1"
}
reg() {
  local start status out lost
  out=$(mktemp "${TMPDIR:-/tmp}/make-prefix.XXXXXX")
  for start in 1 2 3; do
    status=0
    timeout -k 5 60 wine reg add "$@" /f >"$out" 2>&1 || status=$?
    cat "$out" >>"$log"
    ((status != 0)) || break
    lost=$(lost_start "$out") || { rm -f "$out"; fail "reg add $* (exit status $status)"; }
    echo "make-prefix: Wine lost its start of reg add ($lost; start $start of 3)" >&2
    ((start < 3)) || { rm -f "$out"; fail "reg add $*: Wine could not start it 3 times in a row"; }
  done
  rm -f "$out"
}

# A prefix takes about 700 MiB; on a full disk Wine's loader fails as in a lost start, which
# is no loss of Wine's.
need_room() {
  local free
  free=$(df -Pm "$(dirname "$prefix")" | awk 'NR == 2 { print $4 }')
  ((free >= 1024)) || fail "only $free MiB free for $prefix: a prefix takes about 700 MiB"
}
# A wineboot that Wine's loader could not start (a second into it, nothing of ours yet in the
# prefix): the prefix is made again from nothing, 3 starts in all. Any other failure is reported.
for start in 1 2 3; do
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  need_room
  : >"$log"
  timeout -k 5 180 wineboot -i >>"$log" 2>&1 && break
  lost=$(lost_start "$log") || fail "wineboot -i"
  need_room
  timeout -k 5 30 wineserver -k >/dev/null 2>&1
  timeout -k 5 60 wineserver -w >/dev/null 2>&1
  echo "make-prefix: Wine lost its start in the new prefix $prefix ($lost; start $start of 3)" >&2
  ((start < 3)) || fail "wineboot -i: Wine could not start in a new prefix 3 times in a row"
done

# Both places Wine reads the screen density from.
reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
reg 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi"

if [[ -n $desktop ]]; then
  reg 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default
  reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d "$desktop"
fi

# This Wine does not find the fonts of fonts-wine in its data directory, and without them
# Tahoma falls back to another face and the caption buttons show letters. Fonts in the
# prefix's Fonts folder are always loaded.
wine_fonts=/usr/share/wine/fonts
[[ -f $wine_fonts/tahoma.ttf ]] || fail "no $wine_fonts/tahoma.ttf: is fonts-wine installed?"
for font in "$wine_fonts"/*.ttf; do
  ln -sf "$font" "$prefix/drive_c/windows/Fonts/$(basename "$font")" || fail "cannot link $font"
done
# Tahoma has no Japanese; as on Windows, a linked font supplies the caption's glyphs. Wine
# looks links up by face, and the bold Tahoma of captions is a face of its own.
for face in Tahoma 'Tahoma Bold'; do
  reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic'
done
# Text typed into the EDIT controls does not come through that link: Wine lays it out with its
# Uniscribe, which takes Japanese from its own fallback face for the script, SimSun, a font a
# prefix lacks (so every character is drawn as a box). The Japanese font stands in for it.
reg 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun /t REG_SZ /d IPAGothic

timeout -k 5 30 wineserver -k >/dev/null 2>&1
timeout -k 5 60 wineserver -w >/dev/null 2>&1 || fail "the wineserver did not end"
echo "$settings" >"$ready"
