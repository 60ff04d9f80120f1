#!/usr/bin/env bash
# Runs COMMAND (Wine and a Windows test program) with a Japanese input method on the display:
# fcitx5 with Mozc, which Wine reaches through XIM, and a small server of the build machine's
# X display that the Windows program asks for what Windows cannot do under Wine: real key
# presses through the X server (XTEST, so that they pass through the input method as a
# user's do) and where the input method's candidate window is on the screen.
#
#   with-input-method.sh COMMAND [ARGS...]      (DISPLAY set; run by wine-harness.sh --host)
#
# The program finds the server's folder in ANCHORFORM_X_REQUESTS. It writes a request into
# request-<n> (n from 0 on, one at a time, the file complete when it appears) and the answer
# comes in answer-<n>:
#   key KEYSYM...   presses and releases each key in turn; answers "done"
#   click X Y       moves the pointer to X, Y on the screen and clicks there; answers "done"
#   candidate       answers "X Y WIDTH HEIGHT" of the candidate window shown, or "none"
#
# Mozc refuses to run as root: then fcitx5 (and Mozc with it) runs as "nobody". Everything
# started here is stopped here, by its pid. Exit status: COMMAND's, or 125 on a failure here.
set -uo pipefail
# shellcheck source=scripts/lib/processes.sh
source "$(dirname "$0")/../../scripts/lib/processes.sh"

fail() { echo "with-input-method: $*" >&2; exit 125; }
[[ $# -ge 1 ]] || fail "usage: with-input-method.sh COMMAND [ARGS...]"
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY"

# In /tmp, not in $TMPDIR: the input method's user must reach its home there, and a TMPDIR
# may be private.
work=$(mktemp -d /tmp/with-input-method.XXXXXX) || fail "no temporary directory"
home=$work/home
requests=$work/requests
mkdir -p "$home/.config/fcitx5" "$requests"
# The keyboard and Mozc in one group, Mozc on from the start in every window.
cat >"$home/.config/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
EOF
printf '[Behavior]\nActiveByDefault=True\nShareInputState=No\n' >"$home/.config/fcitx5/config"

as_user=()
if ((EUID == 0)); then
  chown -R nobody: "$home" || fail "cannot hand $home to nobody"
  as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)
fi
chmod 700 "$home"
chmod 711 "$work"  # for the input method's user to reach its home
# The Windows side only ever reads and writes here, as root or not.
chmod 777 "$requests"

fcitx_pid=""
server_pid=""
# shellcheck disable=SC2317 # reached through on_exit
cleanup() {
  stop_pid "$AWAITED_PID"
  stop_pid "$server_pid"
  if [[ -n $fcitx_pid ]]; then
    # Mozc's converter is the input method's child and would outlive it.
    local helpers pid
    helpers=$(ps -o pid= --ppid "$fcitx_pid" 2>/dev/null)
    stop_pid "$fcitx_pid"
    for pid in $helpers; do stop_pid "$pid"; done
  fi
  rm -rf "$work"
}
on_exit cleanup

# XIM passes text in the locale's encoding, the input method's and Wine's alike: one that
# holds Japanese, UTF-8.
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE
# Only what XIM needs: no D-Bus, no tray, no Wayland.
env HOME="$home" XDG_RUNTIME_DIR="$home" "${as_user[@]}" \
  fcitx5 --disable=all --enable=xcb,xim,classicui,keyboard,mozc >"$work/fcitx5.log" 2>&1 &
fcitx_pid=$!
for _ in $(seq 200); do
  timeout 5 xprop -root XIM_SERVERS 2>/dev/null | grep -q '@server=fcitx' && break
  kill -0 "$fcitx_pid" 2>/dev/null || break
  sleep 0.1
done
if ! timeout 5 xprop -root XIM_SERVERS 2>/dev/null | grep -q '@server=fcitx'; then
  cat "$work/fcitx5.log" >&2
  fail "fcitx5 did not start its XIM server"
fi

# The candidate window: fcitx5's own window (class "fcitx"), the only one of them shown.
candidate() {
  local id info
  for id in $(timeout 5 xwininfo -root -children 2>/dev/null | awk '/\("fcitx" "fcitx"\)/ {print $1}'); do
    info=$(timeout 5 xwininfo -id "$id" 2>/dev/null) || continue
    grep -q 'Map State: IsViewable' <<<"$info" || continue
    awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2} /^ *Width/ {w=$2} /^ *Height/ {h=$2}
             END {printf "%d %d %d %d\n", x, y, w, h}' <<<"$info"
    return
  done
  echo none
}

serve() {
  local n=0 request line words verb args
  while :; do
    request=$requests/request-$n
    if [[ -f $request ]]; then
      read -r line <"$request"
      read -r -a words <<<"${line%$'\r'}"
      verb=${words[0]:-}
      args=("${words[@]:1}")
      echo failed >"$requests/answer-$n.tmp"
      case $verb in
        key) timeout 30 xdotool key --delay 40 "${args[@]}" && echo "done" >"$requests/answer-$n.tmp" ;;
        click) timeout 30 xdotool mousemove "${args[@]}" click 1 && echo "done" >"$requests/answer-$n.tmp" ;;
        candidate) candidate >"$requests/answer-$n.tmp" ;;
        *) echo "unknown request $verb" >"$requests/answer-$n.tmp" ;;
      esac
      mv "$requests/answer-$n.tmp" "$requests/answer-$n"
      n=$((n + 1))
    else
      sleep 0.05
    fi
  done
}
serve &
server_pid=$!

export ANCHORFORM_X_REQUESTS=$requests XMODIFIERS=@im=fcitx
awaited "$@"
