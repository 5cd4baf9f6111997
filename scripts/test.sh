#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages

# Everything, optimised as it ships: unit, host and window tests.
configure -DPELN_BUILD_TESTS=ON
cmake --build "$build_dir" --parallel "$jobs"
ctest --test-dir "$build_dir" --output-on-failure --timeout 600 "$@"

# The unit tests again in a Debug build under AddressSanitizer and
# UndefinedBehaviorSanitizer, with JUCE's leak detector switched on; the
# concurrency test under ThreadSanitizer; and each fuzz target for a short while.
if [ "${PELN_SKIP_SANITIZERS:-0}" != 1 ]; then
    asan_dir="${build_dir}-asan"
    cmake -S "$repo_root" -B "$asan_dir" -DCMAKE_BUILD_TYPE=Debug -DPELN_SANITIZERS=address,undefined \
        -DPELN_BUILD_TOOLS=OFF
    cmake --build "$asan_dir" --parallel "$jobs" --target RumoTests
    ctest --test-dir "$asan_dir" --output-on-failure --timeout 600 -L unit "$@"

    tsan_dir="${build_dir}-tsan"
    cmake -S "$repo_root" -B "$tsan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELN_SANITIZERS=thread \
        -DPELN_BUILD_TOOLS=OFF
    cmake --build "$tsan_dir" --parallel "$jobs" --target RumoTests
    TSAN_OPTIONS="halt_on_error=1" ctest --test-dir "$tsan_dir" --output-on-failure --timeout 600 -R '^Concurrency\.'

    "$repo_root/scripts/fuzz.sh" "${PELN_FUZZ_SECONDS:-20}"
fi
