#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer,
# in the Debug tree the sanitized unit tests share) and runs each for the given
# number of seconds (default 60), starting from the checked-in seed corpora. New
# inputs go to build-asan/corpus, never into the repo. Fails when any target exits
# non-zero or leaves an artefact (crash, leak, timeout, out-of-memory or slow
# unit); the artefacts stay in build-asan/artefacts/TARGET.
#
#   scripts/fuzz.sh [SECONDS]       scripts/fuzz.sh 600 runs each target ten minutes
#   scripts/fuzz.sh --make-seeds    rewrites the generated seeds in fuzz/corpus
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Each target: corpus folder name, then its binary.
targets=(state:FuzzState param_text:FuzzParamText midi:FuzzMidi midi_file:FuzzMidiFile preset_file:FuzzPresetFile
    scale:FuzzScale)

install_packages "${build_packages[@]}"
install_fuzz_packages
fuzz_dir="$repo_root/build-asan"
echo "Building the fuzz targets in $fuzz_dir"
configure fuzz
binaries=(FuzzMakeSeeds)
for target in "${targets[@]}"; do binaries+=("${target#*:}"); done
cmake --build "$fuzz_dir" --parallel "$jobs" --target "${binaries[@]}"

if [ "${1:-}" = "--make-seeds" ]; then
    "$fuzz_dir/fuzz/FuzzMakeSeeds" "$repo_root/fuzz/corpus"
    exit 0
fi

seconds="${1:-60}"
failed=()

for target in "${targets[@]}"; do
    name="${target%%:*}"
    binary="$fuzz_dir/fuzz/${target#*:}"
    work="$fuzz_dir/corpus/$name"
    artefacts="$fuzz_dir/artefacts/$name"
    log="$fuzz_dir/logs/$name.log"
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
        failed+=("$name")
    fi
done

if [ "${#failed[@]}" -gt 0 ]; then
    echo "fuzzing found failing inputs in: ${failed[*]} (logs in $fuzz_dir/logs)"
    exit 1
fi
echo "fuzzing: every target ran clean"
