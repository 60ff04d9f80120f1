#!/usr/bin/env bash
# Clones the tree as a newcomer would, with an empty HOME, into a folder only its owner may
# enter and under a path that holds a space, a colon and Japanese (".../my work/ツール:1/
# AnchorForm"), and runs there what depends on where the tree is: the builds, the desktop
# tests whose session runs as "nobody" under root, the leak probe preloaded into the Linux
# program, the Wine driver's paths to the program and its probe, the input method around
# Wine, and ./run and ./run windows without a display, which must leave their screenshots.
# Last, the release files made again from the clone's builds must be the same bytes as the
# package suite's from SOURCE_TREE (tests/package/same-release-files.sh). The clone, its builds
# and its release files are made under umask 077, which ./test is not run with.
#
#   fresh-clone.sh SOURCE_TREE PARENT_DIR
#
# The clone holds SOURCE_TREE's HEAD, its uncommitted changes and its new files that git
# does not ignore. It is made in a new folder in PARENT_DIR and removed at the end. Each step
# is bounded, and one stopped midway (TERM) is stopped by its pid. Every check runs whose
# preset built, and the run fails naming each failed check or build.
set -euo pipefail
# shellcheck source=scripts/lib/processes.sh
source "$(dirname "$0")/../../scripts/lib/processes.sh"
source_tree=$1
parent=$2

# What depends on where the tree is, by test name: the accessibility tree's reader and the
# program, fcitx5 with Mozc, sway, and mutter and KWin from their start scripts, each as
# nobody under root.
linux_tests=(
  AtDensity/Accessibility.TreeNamesAndPlacesEverything/96ppi
  AtDensity/InputMethod.CommitsIntoTheMemoAtTheCaret/96ppi
  Wayland.MovedBetweenOutputsOfScaleOneAndTwo
  Desktops/WaylandDesktops.OpensAtTheDesignSizeInLogicalPixels/mutterAtScale2
  Desktops/WaylandDesktops.OpensAtTheDesignSizeInLogicalPixels/kwinAtScale2
)
# The probe preloaded into a copy that leaks, which it must catch.
leak_check=LeakingCopies/LeakCheck.CatchesWhatTheCopyLeaks/WindowPerDensityChange
# The Windows program and the probe named to Wine by their paths, a copy of the program made
# beside the tests; the input method's requests handed over through a folder.
wine_tests=(
  anchorform_driver
  anchorform_input_method_96.CommitsIntoTheEditReplacingItsSelection
)

fail() { echo "fresh-clone: $*" >&2; exit 1; }

mkdir -p "$parent"
private=$(mktemp -d "$parent/fresh-clone.XXXXXX")
clone="$private/my work/ツール:1/AnchorForm"
home=$private/home
step_pid=""
cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  if [[ -n $step_pid ]]; then
    # timeout hands the TERM on to the step's process group.
    kill -TERM "$step_pid" 2>/dev/null || true
    wait "$step_pid" 2>/dev/null || true
  fi
  rm -rf "$private"
  exit "$status"
}
on_exit cleanup

step() {  # SECONDS WHAT COMMAND...: COMMAND in the clone with HOME empty, within SECONDS
  local limit=$1 what=$2 status=0
  shift 2
  echo "fresh-clone: $what"
  (cd "$clone" && exec env HOME="$home" timeout -k 10 "$limit" "$@") &
  step_pid=$!
  wait "$step_pid" || status=$?
  step_pid=""
  ((status == 0)) || echo "fresh-clone: $what failed (status $status)" >&2
  return "$status"
}
failed=()
check() {  # SECONDS WHAT COMMAND...: a step whose failure is counted, not fatal
  step "$@" || failed+=("$2")
}

built() {  # PRESET TARGET...: configures the clone's PRESET and builds TARGETs; counts a failure
  local preset=$1
  shift
  step 300 "configuring $preset" cmake --preset "$preset" &&
    step 1200 "building $preset" cmake --build --preset "$preset" --target "$@" && return 0
  failed+=("the $preset build")
  return 1
}

ctest_exactly() {  # PRESET TEST...: runs just these tests, failing if any is not there
  local preset=$1 regex listed
  shift
  regex="^($(IFS='|'; echo "$*"))( |\$)"
  listed=$(cd "$clone" && ctest --preset "$preset" -N -R "$regex" | sed -n 's/^Total Tests: //p')
  [[ $listed == "$#" ]] || fail "the $preset tree has $listed of the $# tests: $*"
  check 1200 "the $preset tests: $*" ctest --preset "$preset" -j 2 -R "$regex"
}

shows_screenshots() {  # DIR NAME...: each NAME.png in DIR is a picture
  local dir=$1 name
  shift
  for name; do
    [[ $(file -b "$dir/$name.png") == "PNG image data"* ]] || failed+=("the screenshot $dir/$name.png")
  done
}

umask 077
mkdir -p "$(dirname "$clone")" "$home"
echo "fresh-clone: cloning $source_tree into $clone"
git clone --quiet --no-hardlinks "$source_tree" "$clone"
git -C "$source_tree" diff --binary HEAD | git -C "$clone" apply --allow-empty --binary
git -C "$source_tree" ls-files -z --others --exclude-standard |
  (cd "$source_tree" && xargs -0 -r cp --parents -t "$clone" --)
ls -ld "$private"

presets_built=0
if built linux AnchorForm qt_accessibility_tests qt_input_method_tests qt_wayland_tests qt_wayland_desktop_tests qt_leak_tests qt_tour; then
  presets_built=$((presets_built + 1))
  ctest_exactly linux "${linux_tests[@]}"
  check 600 "the leak check $leak_check" build/linux/tests/qt/qt_leak_tests --gtest_filter="$leak_check"
  check 600 "./run without a display" env -u DISPLAY -u WAYLAND_DISPLAY ./run
  shows_screenshots "$clone/screenshots/linux" 1-design 2-enlarged 3-shrunk 4-maximised
fi
if built windows AnchorForm anchorform_driver anchorform_input_method_96 window_step; then
  presets_built=$((presets_built + 1))
  ctest_exactly windows "${wine_tests[@]}"
  check 600 "./run windows without a display" env -u DISPLAY -u WAYLAND_DISPLAY ./run windows
  shows_screenshots "$clone/screenshots" 1-design 2-enlarged 3-shrunk 4-maximized
fi
if ((presets_built == 2)); then
  check 900 "the release files made again here" tests/package/same-release-files.sh "$source_tree" "$clone"
fi

if ((${#failed[@]})); then
  printf 'fresh-clone: failed in %s:\n' "$clone" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "fresh-clone: every check passed in $clone"
