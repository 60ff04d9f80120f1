#!/usr/bin/env bash
# Makes a build tree's artefacts with CPack into OUT_DIR, as scripts/package.sh does (in the
# same environment, with their SHA256SUMS), and unpacks them as a user would: the zip into
# OUT_DIR/zip, the Debian package into OUT_DIR/root.
#
#   make-packages.sh BUILD_DIR OUT_DIR
set -euo pipefail
tree=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/lib/release-environment.sh
source "$tree/scripts/lib/release-environment.sh"
build=$1
out=$2

release_environment "$tree"
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
(cd "$build" && timeout -k 10 800 cpack --config CPackConfig.cmake -B "$out")
release_sums "$out"
# Which commit's time they carry, for another build to be compared with them.
echo "$SOURCE_DATE_EPOCH" >"$out/source-date-epoch"
shopt -s nullglob
for zip in "$out"/*.zip; do
  mkdir -p "$out/zip"
  (cd "$out/zip" && cmake -E tar xf "$zip")
done
for deb in "$out"/*.deb; do
  dpkg-deb -x "$deb" "$out/root"
done
ls -l "$out"
