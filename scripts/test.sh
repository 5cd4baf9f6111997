#!/usr/bin/env bash
# Installs what is missing, builds and runs the tests: every stage by default, or
# one of them by name. Each stage builds what its tests need and runs CTest's test
# presets (CMakePresets.json), which fail when they find no test. Arguments after
# the stage go to its ctest.
#
#   ./scripts/test.sh [STAGE] [ctest arguments...]
#
#   quick       the unit tests alone: a minute or two after a small change
#   main        everything in build/, as it ships: unit, host, window, tool and package tests
#   host        the host tests (the CLAP's included) and the package's, and the VST3 with
#               MIDI-mapped parameters through the VST3 host tests
#   window      the real-window tests
#   validators  the outside validators on the VST3 and clap-info on the CLAP
#   juce8       the same code against JUCE 8.0.4: its unit and Standalone tests, the host tests
#               on its bundles, validators
#   sanitizers  the unit tests under ASan and UBSan, the fuzzers, the concurrency tests under TSan
#   windows     the Windows build (MinGW-w64) under Wine: the validator, host tests, clap-info,
#               rumo-render.exe against rumo-render, the app's window, the installer
#   all         main, validators, the MIDI-mapped VST3, juce8, windows and sanitizers (the default)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

stage=all
case "${1:-}" in
    quick | main | host | window | validators | juce8 | sanitizers | windows | all)
        stage="$1"
        shift
        ;;
esac
ctest_arguments=("$@")

install_packages "${build_packages[@]}" "${test_packages[@]}"

# Runs test presets, in build/ wherever PELN_BUILD_DIR moves it.
tests_of() { # preset...
    local preset where=()
    for preset in "$@"; do
        case "$preset" in
            quick | main | host | window | validators) where=(--test-dir "$build_dir") ;;
            *) where=() ;;
        esac
        (cd "$repo_root" && ctest --preset "$preset" "${where[@]}" "${ctest_arguments[@]}")
    done
}

# The host tests of build/, which the MIDI-mapped VST3 and JUCE 8's bundles meet too.
host_tests="$build_dir/tests/host/RumoHostTests_artefacts/Release/RumoHostTests"
build_host_tests() {
    configure tests
    cmake --build "$build_dir" --parallel "$jobs" --target RumoHostTests
}

build_main() {
    echo "Building everything in $build_dir"
    configure tests
    cmake --build "$build_dir" --parallel "$jobs"
}

stage_quick() {
    echo "Building the unit tests in $build_dir"
    configure tests
    cmake --build "$build_dir" --parallel "$jobs" --target RumoTests RumoConcurrencyTests
    tests_of quick
}

stage_main() { build_main && tests_of main; }
stage_window() { build_main && tests_of window; }
stage_validators() { build_main && tests_of validators; }
stage_host() { build_main && tests_of host && stage_vst3_midi_controllers; }

# The VST3 built with MIDI-mapped parameters, through build/'s VST3 host tests: pitch
# bend reaches it, and the host lists the mapped parameters after the others.
stage_vst3_midi_controllers() {
    build_host_tests
    echo "Building the VST3 with MIDI-mapped parameters in $repo_root/build-vst3-midi"
    configure vst3-midi-controllers -DPELN_HOST_TESTS_PROGRAM="$host_tests"
    cmake --build "$repo_root/build-vst3-midi" --parallel "$jobs" --target PelnRumo_VST3
    tests_of vst3-midi-controllers
}

# The same code built against JUCE 8.0.4: its unit tests, the Standalone app started
# and played through JACK, build/'s host tests loading its VST3, LV2 and CLAP (a
# host's own framework is not the plug-in's), and the validators and clap-info.
stage_juce8() {
    if ! unpack_shared juce-8.0.4.tar.xz "$repo_root/build-juce8/source" > /dev/null; then
        skip_or_fail "the JUCE 8.0.4 stage: no juce-8.0.4.tar.xz in $shared_dir" || return 1
        return 0
    fi
    build_host_tests
    echo "Building against JUCE 8.0.4 in $repo_root/build-juce8"
    configure juce8 -DPELN_HOST_TESTS_PROGRAM="$host_tests"
    local targets=(RumoTests RumoConcurrencyTests RumoJackOutputProbe PelnRumo_Standalone PelnRumo_VST3 PelnRumo_LV2)
    if has_clap "$repo_root/build-juce8"; then targets+=(PelnRumo_CLAP RumoClapInfo); fi
    cmake --build "$repo_root/build-juce8" --parallel "$jobs" --target "${targets[@]}"
    tests_of juce8 juce8-standalone
}

# The unit tests again in a Debug build (clang) under AddressSanitizer and
# UndefinedBehaviorSanitizer, with JUCE's leak detector switched on, and each fuzz
# target for a short while from the same tree; then the concurrency tests under
# ThreadSanitizer: the soaks once, the others fifty times over. PELN_SKIP_SANITIZERS=1
# skips them in the full run.
stage_sanitizers() {
    install_fuzz_packages
    echo "Building the unit tests and the fuzz targets under AddressSanitizer and UndefinedBehaviorSanitizer"
    configure asan
    cmake --build "$repo_root/build-asan" --parallel "$jobs" --target RumoTests RumoConcurrencyTests RumoFuzzers
    PELN_FUZZ_SECONDS="${PELN_FUZZ_SECONDS:-20}" tests_of asan fuzz

    echo "Building the concurrency tests under ThreadSanitizer"
    configure tsan
    cmake --build "$repo_root/build-tsan" --parallel "$jobs" --target RumoConcurrencyTests
    tests_of tsan-soak tsan
}

# The Windows build, cross-built with MinGW-w64 and run under Wine, held to the
# Linux build's rumo-render and editor; its installer. What cannot run here is said
# and skipped, and fails under CI.
stage_windows() {
    if [ ! -f "$shared_dir/windows-kit.tar.xz" ] || [ ! -f "$shared_dir/clap-kit.tar.xz" ]; then
        skip_or_fail "the Windows stage: it needs windows-kit.tar.xz and clap-kit.tar.xz in $shared_dir" || return 1
        return 0
    fi
    install_packages "${windows_packages[@]}" x11-apps python3-pil
    # The Linux tools the Windows ones are held to.
    configure tests
    cmake --build "$build_dir" --parallel "$jobs" --target RumoRender RumoSnapshot
    build_windows tests
    package_windows
    tests_of windows
}

# Runs a stage and says how long it took. The stage runs as a job of its own, where
# any failing command ends it (a function called beside || would run on past one).
timed() { # stage
    local start=$SECONDS status=0
    "stage_${1//-/_}" &
    wait $! || status=$?
    echo "Stage $1 took $((SECONDS - start)) s$([ "$status" = 0 ] || echo ", and failed")"
    return "$status"
}

if [ "$stage" != all ]; then
    timed "$stage"
    exit
fi
stages=(main validators vst3-midi-controllers juce8 windows sanitizers)
if [ "${PELN_SKIP_SANITIZERS:-0}" = 1 ]; then
    skip_or_fail "the sanitizer stage: PELN_SKIP_SANITIZERS=1"
    stages=("${stages[@]/sanitizers/}")
fi
for each in "${stages[@]}"; do
    [ -z "$each" ] || timed "$each"
done
echo "The test command took $SECONDS s"
