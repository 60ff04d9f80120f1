#!/usr/bin/env bash
# Another build of the same commit gives the same release files, byte for byte: makes them from
# CLONE's builds of the windows and linux presets, as the package suite made them from TREE's,
# and requires each to have the SHA-256 that TREE's SHA256SUMS gives it; the same of the Linux
# program as built. Where a file differs, diffoscope shows where.
#
#   same-release-files.sh TREE CLONE
#
# TREE's release files are the package suite's (build/<preset>/package-check), so that suite
# runs first, as ./test runs it; the setup suite runs this in its clone.
set -uo pipefail
tree=$1
clone=$2
here=$(cd "$(dirname "$0")" && pwd)
failed=0

differs() {  # REFERENCE CANDIDATE
  echo "FAIL: $2 is not the same bytes as $1; where they differ (diffoscope, at most 200 lines):" >&2
  timeout -k 10 300 diffoscope --no-progress --text - "$1" "$2" 2>&1 | head -n 200 >&2
  failed=1
}
same() {  # REFERENCE CANDIDATE [SUM]: CANDIDATE has REFERENCE's checksum, or SUM
  local expected=${3:-} actual
  [[ -f $2 ]] || { echo "FAIL: no $2" >&2; failed=1; return; }
  [[ -n $expected ]] || expected=$(sha256sum <"$1" | cut -d' ' -f1)
  actual=$(sha256sum <"$2" | cut -d' ' -f1)
  if [[ $actual == "$expected" ]]; then
    echo "same: $actual  ${2#"$clone"/}"
  else
    differs "$1" "$2"
  fi
}

for preset in windows linux; do
  reference=$tree/build/$preset/package-check
  again=$clone/build/$preset/package-check
  if [[ ! -f $reference/SHA256SUMS ]]; then
    echo "FAIL: no $reference/SHA256SUMS: run the package suite of the $preset preset first" >&2
    failed=1
    continue
  fi
  made=$("$here/make-packages.sh" "$clone/build/$preset" "$again" 2>&1) ||
    { echo "FAIL: the $preset release files could not be made again:" >&2; echo "$made" >&2; failed=1; continue; }
  if [[ $(cat "$again/source-date-epoch") != "$(cat "$reference/source-date-epoch" 2>/dev/null)" ]]; then
    echo "FAIL: $reference was made at another commit: run the package suite of the $preset preset again" >&2
    failed=1
    continue
  fi
  [[ $(cut -c67- "$again/SHA256SUMS") == "$(cut -c67- "$reference/SHA256SUMS")" ]] ||
    { echo "FAIL: $again holds other release files than $reference" >&2; failed=1; }
  while read -r sum name; do
    same "$reference/$name" "$again/$name" "$sum"
  done <"$reference/SHA256SUMS"
done
same "$tree/build/linux/bin/AnchorForm" "$clone/build/linux/bin/AnchorForm"
echo "made again and compared in $SECONDS s"
exit "$failed"
