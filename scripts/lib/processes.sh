# shellcheck shell=bash
# Stopping what a script started, by its pid, and ending the script on a signal so that its
# EXIT trap runs. Sourced, not run:
#
#   source scripts/lib/processes.sh
#   stop_pid PID [TENTHS]     TERM, up to TENTHS tenths of a second (50) for it to end, then KILL
#   on_exit FUNCTION          FUNCTION runs when the script ends, whether it ends by itself or
#                             by INT, TERM or HUP (with the shell's usual 130, 143 and 129)

stop_pid() {
  local pid=$1 tenths=${2:-50} _
  [[ -n $pid ]] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq "$tenths"); do
    # A child that has ended stays a zombie until it is waited for: it counts as ended.
    [[ -d /proc/$pid && $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) != Z ]] || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

on_exit() {
  # shellcheck disable=SC2064 # the function's name now
  trap "$1" EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}
