# shellcheck shell=bash
# Stopping what a script started, by its pid, and ending the script on a signal so that its
# EXIT trap runs. Sourced, not run:
#
#   source scripts/lib/processes.sh
#   stop_pid PID [TENTHS]     TERM, up to TENTHS tenths of a second (50) for it to end, then KILL
#   ends_within PID TENTHS    whether PID ends within TENTHS tenths of a second
#   on_exit FUNCTION          FUNCTION runs when the script ends, whether it ends by itself or
#                             by INT, TERM or HUP (with the shell's usual 130, 143 and 129)
#   awaited COMMAND [ARG...]  runs COMMAND and returns its status, its pid in AWAITED_PID
#                             meanwhile, for FUNCTION to stop: stop_pid "$AWAITED_PID"
#
# Bash runs a trap only once the foreground command has ended, so a signal would wait for a
# long command to finish. `awaited` runs it in the background and waits for it, which a
# signal does interrupt. Like every background command of a script, it reads no terminal
# (its standard input is /dev/null).

stop_pid() {
  local pid=$1 tenths=${2:-50}
  [[ -n $pid ]] || return 0
  kill "$pid" 2>/dev/null || true
  ends_within "$pid" "$tenths" || kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

ends_within() {
  local pid=$1 tenths=$2 i
  for ((i = 0; ; i++)); do
    # A child that has ended stays a zombie until it is waited for: it counts as ended.
    [[ -d /proc/$pid && $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) != Z ]] || return 0
    ((i < tenths)) || return 1
    sleep 0.1
  done
}

AWAITED_PID=""
awaited() {
  local status=0
  "$@" &
  AWAITED_PID=$!
  wait "$AWAITED_PID" || status=$?
  AWAITED_PID=""
  return "$status"
}

on_exit() {
  # A second signal (a user's second Ctrl+C, a supervisor asking everyone) must not cut the
  # stopping short and leave half of it running.
  # shellcheck disable=SC2064 # the function's name now
  trap "trap '' INT TERM HUP; $1" EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}
