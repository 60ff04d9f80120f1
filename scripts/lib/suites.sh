# shellcheck shell=bash
# CTest suites run side by side, each in a session of its own, and stopped whole. Sourced, not
# run, after scripts/lib/processes.sh:
#
#   source scripts/lib/suites.sh
#   on_exit stop_suites                  (or a function of the script's that calls it)
#   start_suite NAME LOG COMMAND [ARG...]    COMMAND (ctest, say) in a session of its own
#   finish_suites [REPORT]               waits for every suite started, calling REPORT NAME LOG
#                                        STATUS for each; SUITES_FAILED lists those that failed
#
# Each suite's command leads a session of its own (a background child of a non-interactive
# shell leads no process group, so setsid makes the session in place and the command keeps
# the pid $! names). Stopping a suite then reaches everything it started, also what put itself
# into a process group of its own (timeout does that for the programs it watches): first asked
# with TERM, so that the Wine harness can stop its Wine server and display, then killed.

SUITE_PIDS=()
SUITE_RUNNING=()
SUITE_NAMES=()
SUITE_LOGS=()
SUITES_FAILED=()

session_members() {  # LEADER: the live processes of the session LEADER made
  ps -e -o pid= -o sid= -o stat= | awk -v sid="$1" '$2 == sid && $3 !~ /^Z/ { print $1 }'
}

signal_suites() {  # SIGNAL LEADER...
  local signal=$1 leader
  shift
  for leader; do
    # shellcheck disable=SC2046 # one pid a word
    kill -s "$signal" $(session_members "$leader") 2>/dev/null || true
  done
}

stop_suites() {
  local i leader left leaders=() deadline=$((SECONDS + 30))
  for i in "${!SUITE_PIDS[@]}"; do
    if [[ -n ${SUITE_RUNNING[i]:-} ]]; then leaders+=("${SUITE_PIDS[i]}"); fi
  done
  ((${#leaders[@]})) || return 0
  echo "suites: stopping the suites still running" >&2
  # The leader too by its pid: one stopped just after it started may not lead its session yet.
  kill -s TERM "${leaders[@]}" 2>/dev/null || true
  signal_suites TERM "${leaders[@]}"
  while ((SECONDS < deadline)); do
    left=""
    for leader in "${leaders[@]}"; do
      if [[ -n $(session_members "$leader") ]]; then left=1; fi
    done
    [[ -n $left ]] || break
    sleep 0.2
  done
  signal_suites KILL "${leaders[@]}"
  for leader in "${leaders[@]}"; do wait "$leader" 2>/dev/null || true; done
  SUITE_RUNNING=()
}

start_suite() {  # NAME LOG COMMAND [ARG...]
  SUITE_NAMES+=("$1")
  SUITE_LOGS+=("$2")
  shift 2
  setsid "$@" >"${SUITE_LOGS[-1]}" 2>&1 &
  SUITE_PIDS+=($!)
  SUITE_RUNNING+=(1)
}

finish_suites() {  # [REPORT]
  local i status
  for i in "${!SUITE_PIDS[@]}"; do
    [[ -n ${SUITE_RUNNING[i]:-} ]] || continue
    status=0
    wait "${SUITE_PIDS[i]}" || status=$?
    SUITE_RUNNING[i]=""
    ((status == 0)) || SUITES_FAILED+=("${SUITE_NAMES[i]}")
    if [[ -n ${1:-} ]]; then "$1" "${SUITE_NAMES[i]}" "${SUITE_LOGS[i]}" "$status"; fi
  done
}
