#!/usr/bin/env bash
# Runs the end-to-end suites (the Linux program's and the Windows program's) N times in a row
# while synthetic load keeps every core busy, and prints how many runs of each passed. A suite
# that holds here holds on a build machine shared with other work.
#
#   tests/stress.sh [RUNS] [SUITE...]     (5 runs of qt and wine by default)
#
# SUITE is a CTest label of the linux or windows preset (qt, wine, storm). The presets must be
# built (./test, or cmake --build --preset linux / windows). Load: stress-ng with one worker
# per core (STRESS_WORKERS), which with the suites' own work gives a load of about twice the
# cores. Each suite runs its tests two at a time, as ./test does (STRESS_JOBS). STRESS_EXCLUDE, a CTest label regular expression, leaves tests out (STRESS_EXCLUDE=storm
# for the suites without their long storms). Each failed run's output stays in build/stress/.
set -uo pipefail
cd "$(dirname "$0")/.." || exit
# shellcheck source=scripts/lib/processes.sh
source "scripts/lib/processes.sh"
runs=${1:-5}
shift || true
suites=("$@")
((${#suites[@]})) || suites=(qt wine)
workers=${STRESS_WORKERS:-$(nproc)}
jobs=${STRESS_JOBS:-2}
exclude=()
[[ -n ${STRESS_EXCLUDE:-} ]] && exclude=(-LE "$STRESS_EXCLUDE")

command -v stress-ng >/dev/null || { echo "stress: stress-ng is missing (scripts/install-deps.sh)" >&2; exit 2; }
logs=build/stress
mkdir -p "$logs"

preset_of() {
  case $1 in
    qt) echo linux ;;
    wine) echo windows ;;
    *) echo "" ;;
  esac
}

# The load runs for as long as the script does, and is stopped by its process id.
load_pid=""
stop_load() { stop_pid "$load_pid" 100; }
on_exit stop_load
stress-ng --cpu "$workers" --timeout 6h --quiet &
load_pid=$!

declare -A passed
started=$(date +%s)
for ((run = 1; run <= runs; run++)); do
  for suite in "${suites[@]}"; do
    presets=()
    if [[ -n $(preset_of "$suite") ]]; then presets=("$(preset_of "$suite")"); else presets=(linux windows); fi
    ok=1
    for preset in "${presets[@]}"; do
      log=$logs/$suite-$preset-$run.log
      if ctest --preset "$preset" -j "$jobs" -L "$suite" "${exclude[@]}" >"$log" 2>&1; then rm -f "$log"; else ok=0; fi
    done
    ((ok)) && passed[$suite]=$((${passed[$suite]:-0} + 1))
    echo "stress: run $run of $runs, $suite: $( ((ok)) && echo passed || echo "FAILED (see $logs)"), load $(cut -d' ' -f1 /proc/loadavg)"
  done
done

echo
echo "stress: $runs runs in $(( ($(date +%s) - started) / 60 )) min, $workers busy workers"
all=1
for suite in "${suites[@]}"; do
  echo "stress: $suite ${passed[$suite]:-0} of $runs passed"
  ((${passed[$suite]:-0} == runs)) || all=0
done
((all))
