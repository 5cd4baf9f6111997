#!/usr/bin/env bash
# Steinberg's validator, the Windows build of it, under Wine on the Windows VST3:
# its extensive suite runs to its end with no test failed.
set -uo pipefail
validator="$1" bundle="$2"

report="$(wine "$validator" -e "$(winepath -w "$bundle")" 2>&1 | tr -d '\r')"
status=$?
if [ "$status" != 0 ] || ! grep -qE "tests passed, 0 tests failed" <<< "$report"; then
    echo "$report" | tail -n 40
    echo "the validator failed on $bundle (exit status $status)"
    exit 1
fi
grep -E "tests passed, [0-9]+ tests failed" <<< "$report"
