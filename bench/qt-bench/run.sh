#!/usr/bin/env bash
# Measures the Linux AnchorForm against the minimal Qt program (MinimalForm.cpp) on a private
# bare X display, and writes the Markdown section bench/qt-RESULTS.md with the ratios (also
# printed). Everything it starts is stopped by its process id, also when this is stopped by
# INT, TERM or HUP.
#
#   bench/qt-bench/run.sh [ROUNDS]     (21 by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
rounds=${1:-21}

# shellcheck source=scripts/lib/quietly.sh
source scripts/lib/quietly.sh
quietly cmake --preset linux
quietly cmake --build --preset linux --target AnchorForm
quietly cmake -S bench/qt-bench -B build/qt-bench -G Ninja
quietly cmake --build build/qt-bench

# shellcheck source=scripts/lib/xvfb.sh
source scripts/lib/xvfb.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/qt-bench.XXXXXX")
# shellcheck disable=SC2317 # reached through on_exit
cleanup() {
  stop_pid "$AWAITED_PID"
  xvfb_stop
  rm -rf "$work"
}
on_exit cleanup

# A bare server: no window manager, so only the programs' own time is measured.
xvfb_start "$work/xvfb.log" -screen 0 1280x1024x24 -nolisten tcp || exit 1
unset WAYLAND_DISPLAY
xrdb_resources=$'Xft.dpi:\t96'
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$xrdb_resources"

awaited timeout -k 10 900 build/qt-bench/qt_bench_driver "$rounds" \
  "minimal=$root/build/qt-bench/qt_minimal_form" "AnchorForm=$root/build/linux/bin/AnchorForm" >"$work/raw.txt"

read -r _ n min_med min_best min_mem min_cpu < <(grep '^minimal ' "$work/raw.txt")
read -r _ _ af_med af_best af_mem af_cpu < <(grep '^AnchorForm ' "$work/raw.txt")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
{
cat <<TABLE
## Linux program (Qt binding): start-up and memory

Measured by \`bench/qt-bench/run.sh\` against a minimal Qt program of our own that shows the
same window with the same widgets, caption and font, placed by hand (\`MinimalForm.cpp\`):
the limit for a Qt program. Start-up runs from just before the process is started to the X
server mapping its first window; peak memory is the maximum resident set size.

| program | start-up to first shown window, median (best) | peak resident memory | processor time of a run |
|---|---|---|---|
| minimal Qt program (three widgets placed by hand) | ${min_med} ms (${min_best} ms) | $((min_mem / 1024)).$(( (min_mem % 1024) * 10 / 1024 )) MiB | ${min_cpu} ms |
| AnchorForm (Qt binding) | ${af_med} ms (${af_best} ms) | $((af_mem / 1024)).$(( (af_mem % 1024) * 10 / 1024 )) MiB | ${af_cpu} ms |
| **ratio** (targets: start-up ≤ 1.05×, memory ≤ 1.03×, processor time ≤ 1.02×) | **$(ratio "$af_med" "$min_med")×** (best $(ratio "$af_best" "$min_best")×) | **$(ratio "$af_mem" "$min_mem")×** | **$(ratio "$af_cpu" "$min_cpu")×** |

$n alternating runs each on a private Xvfb without a window manager, after one unmeasured run
each, load average $(cut -d' ' -f1 /proc/loadavg) at the end; Release build, Qt $(pkg-config --modversion Qt6Widgets 2>/dev/null || echo 6), $(nproc) cores.
Wall-clock times follow the machine's load (other builds share its cores); the processor time
of a run does not, and shows what the layer itself adds.
TABLE
} | tee bench/qt-RESULTS.md
