#!/usr/bin/env bash
# Runs suites again and again, side by side as ./test runs them, on a chosen set of cores, and
# prints for every test how often it failed and its slowest time. A test that holds here holds
# in CI on a build machine of those cores.
#
#   tests/stress.sh [-n RUNS] [-c CORES] [-l WORKERS] [-f] [PRESET...] [-- CTEST-ARGUMENT...]
#
#   -n RUNS      rounds (5); in each, every PRESET's suite runs once, all of them side by side
#   -c CORES     a CPU list for taskset (0,1 or 2-3, say); every suite and all it starts runs
#                on those cores only (all cores when not given)
#   -l WORKERS   stress-ng workers kept busy on the same cores for the whole run (none)
#   -f           the Wine prefixes made afresh in every round, as a fresh clone's first ./test
#                makes them (kept from round to round when not given)
#   PRESET       native, linux or windows (all three when none is named)
#   CTEST-...    what each ctest gets besides --preset and -j 2 (-LE setup when none is given,
#                as ./test runs them; e.g. -- -L wine -LE storm)
#
# The presets must be built (./test, or cmake --build --preset P). Each round's output, a
# CTest log and a JUnit file per suite with all that each test printed, stays in
# build/stress/<round>/; the table comes from the JUnit files (tests/stress-report.py). Exits 1
# when any test failed in any round.
set -uo pipefail
cd "$(dirname "$0")/.." || exit
# shellcheck source=scripts/lib/processes.sh
source "scripts/lib/processes.sh"
# shellcheck source=scripts/lib/suites.sh
source "scripts/lib/suites.sh"

usage() { echo "usage: tests/stress.sh [-n RUNS] [-c CORES] [-l WORKERS] [-f] [PRESET...] [-- CTEST-ARGUMENT...]" >&2; exit 2; }
runs=5
cores=""
workers=0
fresh_prefixes=""
presets=()
while (($#)); do
  case $1 in
    -n) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || usage; runs=$2; shift 2 ;;
    -c) [[ ${2:-} =~ ^[0-9,-]+$ ]] || usage; cores=$2; shift 2 ;;
    -l) [[ ${2:-} =~ ^[0-9]+$ ]] || usage; workers=$2; shift 2 ;;
    -f) fresh_prefixes=1; shift ;;
    native | linux | windows) presets+=("$1"); shift ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
ctest_arguments=("$@")
((${#ctest_arguments[@]})) || ctest_arguments=(-LE setup)
((${#presets[@]})) || presets=(native linux windows)
pinned=()
[[ -z $cores ]] || pinned=(taskset -c "$cores")
for preset in "${presets[@]}"; do
  [[ -f build/$preset/CTestTestfile.cmake ]] || { echo "stress: build the $preset preset first" >&2; exit 2; }
done
if ((workers)) && ! command -v stress-ng >/dev/null; then
  echo "stress: stress-ng is missing (scripts/install-deps.sh)" >&2
  exit 2
fi

root=$PWD/build/stress
rm -rf "$root"
mkdir -p "$root"

load_pid=""
stop_all() {
  stop_suites
  stop_pid "$load_pid" 100
}
on_exit stop_all
if ((workers)); then
  "${pinned[@]}" stress-ng --cpu "$workers" --timeout 24h --quiet &
  load_pid=$!
fi

report() {  # NAME LOG STATUS
  echo "stress: round $round of $runs, $1: $( (($3 == 0)) && echo passed || echo "FAILED ($2)"), load $(cut -d' ' -f1 /proc/loadavg)"
}
started=$SECONDS
for ((round = 1; round <= runs; round++)); do
  mkdir -p "$root/$round"
  [[ -z $fresh_prefixes ]] || rm -rf build/windows/wine-prefixes
  for preset in "${presets[@]}"; do
    # Everything each test printed, passed or not, in the JUnit file: a rare failure is looked
    # into beside the rounds that passed.
    start_suite "$preset" "$root/$round/$preset.log" "${pinned[@]}" ctest --preset "$preset" -j 2 \
      --output-junit "$root/$round/$preset.xml" --test-output-size-passed 4000000 --test-output-size-failed 4000000 \
      "${ctest_arguments[@]}"
  done
  finish_suites report
done

echo
echo "stress: $runs rounds of ${presets[*]} in $(((SECONDS - started) / 60)) min${cores:+ on cores $cores}${load_pid:+, $workers load workers}${fresh_prefixes:+, Wine prefixes made afresh every round}"
python3 tests/stress-report.py "$root"
