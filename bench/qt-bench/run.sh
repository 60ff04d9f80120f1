#!/usr/bin/env bash
# Measures the Linux AnchorForm against the minimal Qt program (MinimalForm.cpp) on a private
# bare X display, and writes the Markdown section bench/qt-RESULTS.md with the ratios (also
# printed): the instructions to the first shown window, counted with callgrind, and the
# start-up time, peak memory and processor time of whole runs. Everything it starts is
# stopped by its process id, also when this is stopped by INT, TERM or HUP.
#
#   bench/qt-bench/run.sh [ROUNDS [COUNTS]]     (21 timed rounds, 7 counted ones by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
rounds=${1:-21}
counts=${2:-7}

# shellcheck source=scripts/lib/quietly.sh
source scripts/lib/quietly.sh
quietly cmake --preset linux
quietly cmake --build --preset linux --target AnchorForm
quietly cmake -S bench/qt-bench -B build/qt-bench -G Ninja
quietly cmake --build build/qt-bench

# shellcheck source=scripts/lib/xvfb.sh
source scripts/lib/xvfb.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/qt-bench.XXXXXX")
BUS_PID=""
# shellcheck disable=SC2317 # reached through on_exit
cleanup() {
  stop_pid "$AWAITED_PID"
  stop_pid "$BUS_PID"
  xvfb_stop
  rm -rf "$work"
}
on_exit cleanup

# A bare server: no window manager, so only the programs' own work is measured.
xvfb_start "$work/xvfb.log" -screen 0 1280x1024x24 -nolisten tcp || exit 1
unset WAYLAND_DISPLAY
xrdb_resources=$'Xft.dpi:\t96'
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$xrdb_resources"

# Both programs run in the same environment and nothing else: a home, runtime and cache folders
# of their own, one locale, and a session bus of their own, as every desktop session has. The
# bus offers no services to start (none of the desktop's), so what a program asks of it is
# answered at once, and no program forks to start one (libdbus does, when there is no bus).
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work/runtime</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=3 3>"$work/bus.address" &
BUS_PID=$!
for _ in $(seq 100); do [[ -s $work/bus.address ]] && break; sleep 0.1; done
bus=$(head -n1 "$work/bus.address")
[[ -n $bus ]] || { echo "qt-bench: the session bus did not start" >&2; exit 1; }
conditions=(env -i "DISPLAY=$DISPLAY" "HOME=$home" "XDG_RUNTIME_DIR=$work/runtime" "XDG_CACHE_HOME=$home/.cache"
  "XDG_CONFIG_HOME=$home/.config" "XDG_DATA_HOME=$home/.local/share" "LANG=C.UTF-8" "PATH=/usr/bin:/bin"
  "DBUS_SESSION_BUS_ADDRESS=$bus")
# Fontconfig's caches warm before the first measured run: every font folder's cache is in place
# (the system's, or written here into the private cache folder).
"${conditions[@]}" fc-cache >/dev/null 2>&1

# Instructions: one uncounted run each first (the file cache), then alternating counted ones.
valgrind=$(command -v valgrind) || { echo "qt-bench: valgrind is needed (scripts/install-deps.sh)" >&2; exit 1; }
mkdir -p "$work/counts"
if ! awaited timeout -k 10 1800 "${conditions[@]}" build/qt-bench/qt_bench_count "$valgrind" 1 "$work/counts" \
  "warm-minimal=$root/build/qt-bench/qt_minimal_form" "warm-AnchorForm=$root/build/linux/bin/AnchorForm" \
  >/dev/null 2>"$work/count.log" ||
  ! awaited timeout -k 10 1800 "${conditions[@]}" build/qt-bench/qt_bench_count "$valgrind" "$counts" "$work/counts" \
    "minimal=$root/build/qt-bench/qt_minimal_form" "AnchorForm=$root/build/linux/bin/AnchorForm" \
    >"$work/counts.txt" 2>>"$work/count.log"; then
  cat "$work/count.log" >&2
  exit 1
fi

awaited timeout -k 10 900 "${conditions[@]}" build/qt-bench/qt_bench_driver "$rounds" \
  "minimal=$root/build/qt-bench/qt_minimal_form" "AnchorForm=$root/build/linux/bin/AnchorForm" >"$work/raw.txt"

read -r _ n min_med min_best min_mem min_cpu < <(grep '^minimal ' "$work/raw.txt")
read -r _ _ af_med af_best af_mem af_cpu < <(grep '^AnchorForm ' "$work/raw.txt")
read -r _ _ pair_start pair_mem pair_cpu < <(grep '^pairs AnchorForm ' "$work/raw.txt")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# Over the counted runs (column 3: to the first shown window; 4: the whole run), in millions:
# a program's median, every count in round order, and their spread; each round's ratio.
median_count() { awk -v p="$1" -v c="$2" '$1 == p { print $c }' "$work/counts.txt" | sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", ((NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) / 1e6 }'; }
each_count() { awk -v p="$1" -v c="$2" '$1 == p { printf "%s%.3f", sep, $c / 1e6; sep = ", " }' "$work/counts.txt"; }
spread() { awk -v p="$1" -v c="$2" '$1 == p { if (!n++ || $c < lo) lo = $c; if ($c > hi) hi = $c } END { printf "%.2f", (hi - lo) * 100 / lo }' "$work/counts.txt"; }
pair_ratios() { awk -v c="$1" '$1 == "minimal" { m[$2] = $c } $1 == "AnchorForm" { a[$2] = $c } END { for (r in a) { q = a[r] / m[r]; if (lo == "" || q < lo) lo = q; if (q > hi) hi = q } printf "%.4f to %.4f", lo, hi }' "$work/counts.txt"; }
ratio4() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
min_ir=$(median_count minimal 3)
af_ir=$(median_count AnchorForm 3)
min_all=$(median_count minimal 4)
af_all=$(median_count AnchorForm 4)
{
cat <<TABLE
## Linux program (Qt binding): start-up and memory

Measured by \`bench/qt-bench/run.sh\` against a minimal Qt program of our own that shows the
same window with the same widgets, caption and font, placed by hand (\`MinimalForm.cpp\`):
the limit for a Qt program. Instructions are counted by callgrind: to the first shown window
those of the main thread from the exec to the program's request to map its first window
(where callgrind writes its count); of a whole run those of every thread from the exec to the
end, the program asked to close its window once the server has mapped it. Start-up runs from
just before the process is started to the X server mapping its first window; peak memory is
the maximum resident set size; processor time is that of a whole run, to the window closed.

| program | instructions to the first shown window, median | instructions of a whole run, median | start-up to first shown window, median (best) | peak resident memory | processor time of a run |
|---|---|---|---|---|---|
| minimal Qt program (three widgets placed by hand) | ${min_ir} M | ${min_all} M | ${min_med} ms (${min_best} ms) | $((min_mem / 1024)).$(( (min_mem % 1024) * 10 / 1024 )) MiB | ${min_cpu} ms |
| AnchorForm (Qt binding) | ${af_ir} M | ${af_all} M | ${af_med} ms (${af_best} ms) | $((af_mem / 1024)).$(( (af_mem % 1024) * 10 / 1024 )) MiB | ${af_cpu} ms |
| **ratio** (targets: instructions ≤ 1.005×, memory ≤ 1.02×, processor time ≤ 1.02×) | **$(ratio4 "$af_ir" "$min_ir")×** (pairs $(pair_ratios 3)) | **$(ratio4 "$af_all" "$min_all")×** (pairs $(pair_ratios 4)) | **$(ratio "$af_med" "$min_med")×** (best $(ratio "$af_best" "$min_best")×; pairs ${pair_start}×) | **$(ratio "$af_mem" "$min_mem")×** (pairs ${pair_mem}×) | **$(ratio "$af_cpu" "$min_cpu")×** (pairs ${pair_cpu}×) |

Counts of the $counts alternating counted runs each, in millions of instructions, to the first
shown window: minimal $(each_count minimal 3) (spread $(spread minimal 3) %); AnchorForm
$(each_count AnchorForm 3) (spread $(spread AnchorForm 3) %). Of the whole run: minimal
$(each_count minimal 4) (spread $(spread minimal 4) %); AnchorForm $(each_count AnchorForm 4)
(spread $(spread AnchorForm 4) %). $n alternating timed runs each after one untimed run each;
"pairs" is the median of the ratios of the two runs of a round, run back to back.
All on a private Xvfb without a window manager, both programs in the same environment
(private home and caches, fontconfig's warm, C.UTF-8, a private session bus without
services); load average $(cut -d' ' -f1 /proc/loadavg) at the end; Release build,
Qt $(pkg-config --modversion Qt6Widgets 2>/dev/null || echo 6), valgrind $("$valgrind" --version | sed 's/^valgrind-//'), $(nproc) cores.
Wall-clock and processor times follow the machine's load (other builds share its cores);
instruction counts do not, and show what the layer itself adds.
TABLE
} | tee bench/qt-RESULTS.md
