#!/usr/bin/env bash
# Installs every Debian package the project needs, and only those still missing.
set -euo pipefail

packages=(
  cmake g++ make ninja-build pkg-config            # native build
  googletest libgtest-dev libgmock-dev             # tests (source in /usr/src/googletest for the cross build)
  libbenchmark-dev                                 # core micro-benchmarks
  clang libclang-rt-dev                            # fuzzers of the form stream (libFuzzer)
  python3                                          # bench/run's report
  g++-mingw-w64-x86-64-posix mingw-w64-tools       # cross build for Windows
  wine wine64 fonts-wine                           # running the Windows build, with Wine's Tahoma
  fonts-ipafont-gothic                             # Japanese glyphs for the caption
  xvfb xauth x11-utils imagemagick                 # virtual display and screenshots
  x11-xserver-utils                                # xrandr: a virtual display split into monitors
  qt6-base-dev qt6-qpa-plugins python3             # the Linux program on Qt (icons drawn by a script)
  libxcb1-dev                                      # and its reading of X11's window states
  openbox xsettingsd xdotool libx11-dev libxtst-dev # its tests: window manager, settings daemon, real input
  libxext-dev                                      # the live-resize benchmark's screen sampling (MIT-SHM)
  nsis dpkg-dev file                               # packaging: the Windows installer, the Debian package's Depends
  diffoscope-minimal                               # where two builds of a release file differ
  lintian desktop-file-utils appstream             # checks of the Debian package and its declarations
  qt6-wayland                                      # the Linux program natively on Wayland
  sway grim nlohmann-json3-dev wtype               # its Wayland tests: a headless compositor, screenshots, its answers, keys
  mutter kwin-wayland kwin-style-breeze            # and GNOME's and KDE's compositors, KDE's with its decoration
  wayland-utils                                    # wayland-info: each output's scale as a client is told it
  gdb                                              # where a program's threads were, when a test finds it stuck
  stress-ng                                        # tests/stress.sh: the suites under synthetic load
  valgrind                                         # bench/qt-bench: start-up counted in instructions (callgrind)
  fcitx5 fcitx5-mozc fcitx5-frontend-qt6           # Japanese input tests: the input method, Mozc, Qt's module
  python3-pyatspi at-spi2-core dbus                # accessibility tests: the tree read as a screen reader does
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi
