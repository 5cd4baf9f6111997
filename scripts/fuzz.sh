#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds (default 60), starting from the
# checked-in seed corpora. New inputs go to build-fuzz/corpus, never into the repo;
# a crash leaves its input in build-fuzz/ and fails the script.
#
#   scripts/fuzz.sh [SECONDS]       scripts/fuzz.sh --make-seeds
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages
fuzz_dir="${build_dir}-fuzz"
CC=clang CXX=clang++ cmake -S "$repo_root" -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELN_SANITIZERS=address,undefined,fuzzer-no-link -DPELN_BUILD_FUZZERS=ON -DPELN_BUILD_TESTS=OFF \
    -DPELN_BUILD_TOOLS=OFF
cmake --build "$fuzz_dir" --parallel "$jobs" --target FuzzState FuzzParamText FuzzMidi FuzzMakeSeeds

if [ "${1:-}" = "--make-seeds" ]; then
    "$fuzz_dir/fuzz/FuzzMakeSeeds" "$repo_root/fuzz/corpus"
    exit 0
fi

seconds="${1:-60}"
for target in state:FuzzState param_text:FuzzParamText midi:FuzzMidi; do
    name="${target%%:*}"
    binary="$fuzz_dir/fuzz/${target#*:}"
    work="$fuzz_dir/corpus/$name"
    mkdir -p "$work"
    echo "== fuzzing $name for $seconds s"
    (cd "$fuzz_dir" && "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        "$work" "$repo_root/fuzz/corpus/$name" 2>&1 | grep -E "^(stat::number_of_executed_units|stat::new_units_added|==|SUMMARY|fuzz check)|Done|ERROR|BINGO" || true)
    # libFuzzer leaves crash-* / timeout-* / oom-* files when it finds something.
    if compgen -G "$fuzz_dir/crash-*" > /dev/null || compgen -G "$fuzz_dir/timeout-*" > /dev/null || compgen -G "$fuzz_dir/oom-*" > /dev/null; then
        echo "fuzzing $name found a failing input:"; ls "$fuzz_dir"/crash-* "$fuzz_dir"/timeout-* "$fuzz_dir"/oom-* 2>/dev/null
        exit 1
    fi
done
echo "fuzzing: no crashes"
