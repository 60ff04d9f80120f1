#!/usr/bin/env bash
# SHA256SUMS beside the release files, as a user checks a download against it: it names every
# release file in DIR and nothing else, and each one's checksum holds.
#
#   check-sums.sh DIR
set -uo pipefail
dir=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ -f $dir/SHA256SUMS ]] || fail "no SHA256SUMS in $dir"
cat "$dir/SHA256SUMS"
listed=$(sed 's/^[0-9a-f]\{64\}  //' "$dir/SHA256SUMS")
present=$(cd "$dir" && find . -maxdepth 1 -type f \( -name '*.zip' -o -name '*.exe' -o -name '*.deb' \) -printf '%f\n' | LC_ALL=C.UTF-8 sort)
[[ -n $present ]] || fail "no release file in $dir"
[[ $listed == "$present" ]] || fail "SHA256SUMS names: ${listed//$'\n'/ }; the folder has: ${present//$'\n'/ }"
(cd "$dir" && sha256sum --strict -c SHA256SUMS) || fail "a checksum in $dir/SHA256SUMS does not hold"
