#!/usr/bin/env bash
# Makes what users download, into dist/: from the windows preset the portable zip and the
# installer, from the linux preset the Debian package, and SHA256SUMS beside them. Builds both
# presets first, installing whatever Debian packages are missing.
#
#   scripts/package.sh
#
# Every step runs with SOURCE_DATE_EPOCH (the last commit's time unless it is set), so that
# anyone who builds the same commit gets the same bytes (scripts/lib/release-environment.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# shellcheck source=scripts/lib/release-environment.sh
source scripts/lib/release-environment.sh

scripts/install-deps.sh
release_environment "$root"

rm -rf dist
mkdir -p dist
expected=()
for preset in windows linux; do
  cmake --preset "$preset" >/dev/null
  # The names carry the version CPack gives them, read from the configured tree as CPack does.
  version=$(cmake -D "CPACK_CONFIG=$root/build/$preset/CPackConfig.cmake" -P scripts/lib/package-version.cmake)
  case $preset in
    windows) expected+=("AnchorForm-$version-win64.zip" "AnchorForm-$version-win64-setup.exe") ;;
    linux) expected+=("anchorform_${version}_amd64.deb") ;;
  esac
  cmake --build --preset "$preset"
  packages=$root/build/$preset/packages
  rm -rf "$packages"
  (cd "build/$preset" && cpack --config CPackConfig.cmake -B "$packages")
  find "$packages" -maxdepth 1 -type f \( -name '*.zip' -o -name '*.exe' -o -name '*.deb' \) -exec cp {} dist/ \;
done

for artefact in "${expected[@]}"; do
  [[ -f dist/$artefact ]] || { echo "package: dist/$artefact is missing" >&2; exit 1; }
done
release_sums dist
echo "package: made in $root/dist with SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH:"
ls -l dist
cat dist/SHA256SUMS
