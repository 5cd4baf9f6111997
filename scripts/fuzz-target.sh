#!/usr/bin/env bash
# Runs one libFuzzer target for PELN_FUZZ_SECONDS (default 20) from its checked-in
# seed corpus, as the test command's "fuzz" tests do. New inputs go to the build
# tree's corpus/NAME, never into the repo. Fails when the target exits non-zero or
# leaves an artefact (crash, leak, timeout, out-of-memory or slow unit), which stays
# in the build tree's artefacts/NAME.
#
#   scripts/fuzz-target.sh NAME BINARY BUILD-TREE
set -euo pipefail
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="$1" binary="$2" tree="$3" seconds="${PELN_FUZZ_SECONDS:-20}"

work="$tree/corpus/$name"
artefacts="$tree/artefacts/$name"
log="$tree/logs/$name.log"
rm -rf "$artefacts"
mkdir -p "$work" "$artefacts" "$(dirname "$log")"

echo "== fuzzing $name for $seconds s"
status=0
"$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -report_slow_units=10 \
    -print_final_stats=1 -artifact_prefix="$artefacts/" "$work" "$repo_root/fuzz/corpus/$name" > "$log" 2>&1 ||
    status=$?

executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
new_units="$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -n 1)"
coverage="$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)"
echo "   ${executions:-0} executions, ${new_units:-0} new inputs, coverage ${coverage:-?} edges, exit $status"

found="$(find "$artefacts" -type f | sort)"
if [ "$status" -ne 0 ] || [ -n "$found" ]; then
    grep -E "^(==[0-9]+==|SUMMARY|fuzz check|JUCE Assertion failure|.*runtime error)" "$log" | head -n 20 || true
    [ -z "$found" ] || echo "   left: $(echo "$found" | tr '\n' ' ')"
    echo "fuzzing $name found failing inputs (log: $log)"
    exit 1
fi
