# shellcheck shell=bash
# Runs a step whose output nobody needs while it works, such as a configure or a build. Sourced,
# not run:
#
#   source scripts/lib/quietly.sh
#   quietly cmake --build build/x     # silent when it works; when it fails, what it said (the
#                                     # compiler's errors) on standard error, and its status

quietly() {
  local output status=0
  output=$("$@" 2>&1) || status=$?
  if ((status != 0)); then
    printf '%s\n' "$output" >&2
    echo "failed ($status): $*" >&2
  fi
  return "$status"
}
