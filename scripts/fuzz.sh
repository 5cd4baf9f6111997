#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer,
# in the Debug tree the sanitized unit tests share) and runs each for the given
# number of seconds (default 60) through CTest's "fuzz" preset: each target from its
# checked-in seed corpus (scripts/fuzz-target.sh), failing on any artefact it leaves
# (kept in build-asan/artefacts/TARGET).
#
#   scripts/fuzz.sh [SECONDS]       scripts/fuzz.sh 600 runs each target ten minutes
#   scripts/fuzz.sh --make-seeds    rewrites the generated seeds in fuzz/corpus
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages "${build_packages[@]}" "${test_packages[@]}"
install_fuzz_packages
fuzz_dir="$repo_root/build-asan"
echo "Building the fuzz targets in $fuzz_dir"
configure fuzz
cmake --build "$fuzz_dir" --parallel "$jobs" --target FuzzMakeSeeds RumoFuzzers

if [ "${1:-}" = "--make-seeds" ]; then
    "$fuzz_dir/fuzz/FuzzMakeSeeds" "$repo_root/fuzz/corpus"
    exit 0
fi

cd "$repo_root"
PELN_FUZZ_SECONDS="${1:-60}" ctest --preset fuzz
