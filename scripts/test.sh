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
# UndefinedBehaviorSanitizer, with JUCE's leak detector switched on.
if [ "${PELN_SKIP_SANITIZERS:-0}" != 1 ]; then
    asan_dir="${build_dir}-asan"
    cmake -S "$repo_root" -B "$asan_dir" -DCMAKE_BUILD_TYPE=Debug -DPELN_SANITIZERS=address,undefined \
        -DPELN_BUILD_TOOLS=OFF
    cmake --build "$asan_dir" --parallel "$jobs" --target RumoTests
    ctest --test-dir "$asan_dir" --output-on-failure --timeout 600 -L unit "$@"
fi
