#!/usr/bin/env bash
# Runs one fuzzer for a bounded time on a copy of the seed corpus, so the committed corpus
# stays as it is; a finding is kept in the artifacts directory and fails the run.
#
#   run-fuzzer.sh FUZZER SECONDS SEED_DIR [ARTIFACT_DIR] [extra libFuzzer options...]
set -euo pipefail
fuzzer=$1 seconds=$2 seeds=$3
artifacts=${4:-$(dirname "$fuzzer")/artifacts}
shift $(( $# < 4 ? $# : 4 ))
mkdir -p "$artifacts"
work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The limits make an oversized allocation, a slow input or a leak a finding.
"$fuzzer" "$work" "$seeds" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=128 \
  -max_len=8192 -detect_leaks=1 -print_final_stats=1 \
  -artifact_prefix="$artifacts/$(basename "$fuzzer")-" "$@" >"$work/log" 2>&1 || status=$?
# The progress lines are many; the end holds the figures and any finding.
tail -n 120 "$work/log"
exit "${status:-0}"
