# shellcheck shell=bash
# A private virtual X display for the scripts that need one. Sourced, not run:
#
#   source scripts/lib/xvfb.sh
#   xvfb_start LOG [:N] [XVFB OPTION...] || exit    # e.g. -screen 0 1600x1200x24 -nolisten tcp
#   ...                                              # DISPLAY is set, XVFB_PID is the server
#   xvfb_stop
#
# Without :N the server takes a free display number itself (-displayfd), so runs side by side
# never meet on one display. xvfb_start returns once a client can connect, or fails with the
# server's log on standard error when the server died or did not answer within XVFB_PATIENCE
# seconds (30). Call both in the script's own shell, not in a subshell: the server is that
# shell's child, and only its parent can wait for it.

# shellcheck source=scripts/lib/processes.sh
source "$(dirname "${BASH_SOURCE[0]}")/processes.sh"

XVFB_PID=""

xvfb_start() {
  local log=$1
  shift
  local patience=${XVFB_PATIENCE:-30}
  local fixed="" number="" numbers="" status
  if [[ ${1:-} =~ ^:[0-9]+$ ]]; then
    fixed=$1
    shift
  fi
  if [[ -n $XVFB_PID ]]; then
    echo "xvfb: a server of this script is running already (pid $XVFB_PID)" >&2
    return 1
  fi

  if [[ -n $fixed ]]; then
    Xvfb "$fixed" "$@" >"$log" 2>&1 &
    XVFB_PID=$!
    number=${fixed#:}
  else
    # Xvfb writes the number it took once it accepts clients.
    numbers=$(mktemp "${TMPDIR:-/tmp}/xvfb-display.XXXXXX") || return 1
    Xvfb -displayfd 3 "$@" 3>"$numbers" >"$log" 2>&1 &
    XVFB_PID=$!
  fi

  local deadline=$((SECONDS + patience)) answered=""
  while ((SECONDS < deadline)); do
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
      status=0
      wait "$XVFB_PID" || status=$?
      XVFB_PID=""
      [[ -n $fixed ]] || rm -f "$numbers"
      cat "$log" >&2
      echo "xvfb: Xvfb exited (status $status) before its display answered" >&2
      return 1
    fi
    if [[ -z $fixed && -z $number ]]; then
      number=$(head -n1 "$numbers" 2>/dev/null)
      [[ $number =~ ^[0-9]+$ ]] || number=""
    fi
    # The number alone could be a stale one; a client that gets an answer is not.
    # (With a display number given, the answer could come from another server that holds it,
    # just before this one gives up: hence alive after the answer too.)
    if [[ -n $number ]] && timeout 5 xdpyinfo -display ":$number" >/dev/null 2>&1 &&
      kill -0 "$XVFB_PID" 2>/dev/null; then
      answered=1
      break
    fi
    sleep 0.1
  done
  [[ -n $fixed ]] || rm -f "$numbers"
  if [[ -z $answered ]]; then
    cat "$log" >&2
    echo "xvfb: Xvfb (pid $XVFB_PID) did not answer within $patience s" >&2
    xvfb_stop
    return 1
  fi
  export DISPLAY=":$number"
}

# Stops the server started by xvfb_start, by its process id: asked first, then killed.
# Safe in an exit trap of a script with errexit on.
xvfb_stop() {
  stop_pid "$XVFB_PID"
  XVFB_PID=""
}
