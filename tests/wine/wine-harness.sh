#!/usr/bin/env bash
# Runs one Windows program under Wine on a private virtual X display, then stops everything
# it started: the display server by its process id and the prefix's wineserver (which takes
# every Wine process of that prefix with it). CMake uses it as the cross-compiling emulator.
#
#   wine-harness.sh --prefix-root DIR [--dpi PPI] [--prefix-name NAME] [--timeout SEC] [--host]
#                   [--] PROGRAM [ARGS...]
#
# With --host, PROGRAM is a command of the build machine that gets the display and the
# prefix (DISPLAY, WINEPREFIX) and starts Windows programs itself.
#
# The prefix DIR/dpi<PPI> (or DIR/NAME) is made once and reused: making one takes far longer
# than a test. Runs that share a prefix take turns; a run with a prefix of its own (a long one,
# say) runs beside them.
# Exit status: the program's, or 124 when it ran out of time, or 125 when the harness failed.
set -uo pipefail

prefix_root=""
dpi=96
prefix_name=""
run_timeout=300
under=(wine)
while (($#)); do
  case "$1" in
    --prefix-root) prefix_root=$2; shift 2 ;;
    --dpi) dpi=$2; shift 2 ;;
    --prefix-name) prefix_name=$2; shift 2 ;;
    --timeout) run_timeout=$2; shift 2 ;;
    --host) under=(); shift ;;
    --) shift; break ;;
    -*) echo "wine-harness: unknown option $1" >&2; exit 125 ;;
    *) break ;;
  esac
done
if [[ -z $prefix_root || $# -lt 1 ]]; then
  echo "usage: wine-harness.sh --prefix-root DIR [--dpi PPI] [--prefix-name NAME] [--timeout SEC] [--host] [--] PROGRAM [ARGS...]" >&2
  exit 125
fi
[[ -n $prefix_name ]] || prefix_name=dpi$dpi
if ! [[ $prefix_name =~ ^[A-Za-z0-9_-]+$ ]]; then
  echo "wine-harness: --prefix-name wants letters, digits, - and _, not '$prefix_name'" >&2
  exit 125
fi
if ! [[ $dpi =~ ^[0-9]+$ ]]; then
  echo "wine-harness: --dpi wants a number of pixels per inch, not '$dpi'" >&2
  exit 125
fi

# Every program runs in Wine's own desktop window of the whole screen. Without a window
# manager, plain X windows lose a maximised start: the X server's idea of the size comes
# back and overrides it. Inside its desktop, Wine places, frames and activates windows itself.
screen=1600x1200

fail() { echo "wine-harness: $*" >&2; exit 125; }

mkdir -p "$prefix_root" || fail "cannot make $prefix_root"
prefix_root=$(cd "$prefix_root" && pwd)
export WINEPREFIX="$prefix_root/$prefix_name"
export WINEARCH=win64
# The loader's own errors (channel virtual) name a process that Wine could not start at all
# (make-prefix.sh).
export WINEDEBUG=${ANCHORFORM_WINEDEBUG:--all,err+virtual}  # e.g. +font while looking into a failure
# No Mono or Gecko: nothing here needs them, and their installers would wait for a click. No
# menu builder: a shortcut made in a test's prefix stays there, out of the build machine's menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WAYLAND_DISPLAY

# shellcheck source=SCRIPTDIR/../../scripts/lib/xvfb.sh
source "$(dirname "$0")/../../scripts/lib/xvfb.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/wine-harness.XXXXXX") || fail "no temporary directory"
wineserver_started=""

# shellcheck disable=SC2317 # reached through on_exit
cleanup() {
  # What runs now, by its pid: a command of the build machine (--host) is no Wine process,
  # which the server's end would leave running.
  stop_pid "$AWAITED_PID" 100
  if [[ -n $wineserver_started ]]; then
    # Ends every process of this prefix; bounded in case the server itself is stuck.
    timeout -k 5 30 wineserver -k >/dev/null 2>&1
    # The next run of this prefix waits for the lock this shell holds until it ends: a server
    # still ending then would take that run's programs with it.
    timeout -k 5 60 wineserver -w >/dev/null 2>&1 || echo "wine-harness: the wineserver of $WINEPREFIX did not end within 60 s" >&2
  fi
  xvfb_stop
  rm -rf "$work"
}
on_exit cleanup

# A display of our own, on a free number.
xvfb_start "$work/xvfb.log" -screen 0 "${screen}x24" -nolisten tcp -noreset || fail "Xvfb did not start"

# A prefix has one wineserver, and stopping it ends every program in it: runs that share a
# prefix take turns, for making it and for using it.
exec 9>"$prefix_root/.lock-$prefix_name"
# The lock belongs to the open file, which this shell shares with flock: it stays held after
# flock has ended, until this shell ends.
awaited flock -w 300 9 || fail "timed out waiting for another run to make $WINEPREFIX"
wineserver_started=1
awaited "$(dirname "$0")/make-prefix.sh" "$WINEPREFIX" "$dpi" "$screen" || fail "could not make the Wine prefix $WINEPREFIX"

awaited timeout -k 10 "$run_timeout" "${under[@]}" "$@"
status=$?
if ((status == 124 || status == 137)); then
  echo "wine-harness: $1 did not finish within $run_timeout s" >&2
  status=124
fi
exit "$status"
