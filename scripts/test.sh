#!/usr/bin/env bash
# Installs what is missing, builds and runs the tests: every stage by default, or
# one of them by name. Arguments after the stage go to its ctest.
#
#   ./scripts/test.sh [STAGE] [ctest arguments...]
#
#   quick       the unit tests alone: a minute or two after a small change
#   main        everything in build/, as it ships: unit, host, window, tool and package tests
#   host        the host tests (the CLAP's included) and the package's, and the VST3 with
#               MIDI-mapped parameters through the VST3 host tests
#   window      the real-window tests
#   validators  the outside validators on the VST3 and clap-info on the CLAP
#   juce8       the same code against JUCE 8.0.4: its unit, Standalone and host tests, validators
#   sanitizers  the unit tests under ASan and UBSan, the fuzzers, the concurrency test under TSan
#   all         main, validators, the MIDI-mapped VST3, juce8 and sanitizers (the default)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

stage=all
case "${1:-}" in
    quick | main | host | window | validators | juce8 | sanitizers | all)
        stage="$1"
        shift
        ;;
esac

install_packages "${build_packages[@]}" "${test_packages[@]}"

# The host tests open the plug-in's window on a display of their own.
host_tests=("$repo_root/tests/window/run-with-window-manager.sh" "$build_dir/tests/host/RumoHostTests_artefacts/Release/RumoHostTests")

build_main() {
    echo "Building everything in $build_dir"
    configure tests
    cmake --build "$build_dir" --parallel "$jobs"
}

run_quick() {
    echo "Building the unit tests in $build_dir"
    configure tests
    cmake --build "$build_dir" --parallel "$jobs" --target RumoTests
    ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -L unit "$@"
}

# The outside validators on the VST3 as it ships, and clap-info on the CLAP.
run_validators() {
    "$repo_root/scripts/validate.sh" "$build_dir/PelnRumo_artefacts/Release/VST3/PELN RUMO.vst3"
    if has_clap "$build_dir"; then
        "$repo_root/tests/clap/clap-info-reads-the-plugin.sh" "$(build_clap_info)" \
            "$build_dir/PelnRumo_artefacts/Release/CLAP/PELN RUMO.clap" "$(project_version)"
    fi
}

# The VST3 built with MIDI-mapped parameters, through the same host tests: pitch
# bend reaches it, and the host lists the mapped parameters after the others.
run_vst3_midi_controllers() {
    echo "Building the VST3 with MIDI-mapped parameters in $repo_root/build-vst3-midi"
    configure vst3-midi-controllers
    cmake --build "$repo_root/build-vst3-midi" --parallel "$jobs" --target PelnRumo_VST3
    PELN_VST3_MIDI_CONTROLLERS=1 PELN_VST3_BUNDLE="$repo_root/build-vst3-midi/PelnRumo_artefacts/Release/VST3/PELN RUMO.vst3" \
        "${host_tests[@]}" --gtest_filter='*/VST3' --gtest_brief=1
}

# The same code built against JUCE 8.0.4: its unit tests, the Standalone app
# started and played through JACK, the host tests loading its VST3, LV2 and CLAP
# (a host's own framework is not the plug-in's), and the validators and clap-info.
run_juce8() {
    unpack_shared juce-8.0.4.tar.xz "$repo_root/build-juce8/source" > /dev/null || return 0
    echo "Building against JUCE 8.0.4 in $repo_root/build-juce8"
    configure juce8
    local targets=(RumoTests RumoJackOutputProbe PelnRumo_Standalone PelnRumo_VST3 PelnRumo_LV2)
    if has_clap "$repo_root/build-juce8"; then targets+=(PelnRumo_CLAP); fi
    cmake --build "$repo_root/build-juce8" --parallel "$jobs" --target "${targets[@]}"
    ctest --test-dir "$repo_root/build-juce8" --output-on-failure --timeout 600 -L unit
    ctest --test-dir "$repo_root/build-juce8" --output-on-failure --timeout 600 -R '^Standalone'
    local plugins="$repo_root/build-juce8/PelnRumo_artefacts/Release"
    PELN_VST3_BUNDLE="$plugins/VST3/PELN RUMO.vst3" PELN_LV2_BUNDLE="$plugins/LV2/PELN RUMO.lv2" \
        PELN_CLAP_BUNDLE="$plugins/CLAP/PELN RUMO.clap" "${host_tests[@]}" --gtest_brief=1
    "$repo_root/scripts/validate.sh" "$plugins/VST3/PELN RUMO.vst3"
    if has_clap "$repo_root/build-juce8"; then
        "$repo_root/tests/clap/clap-info-reads-the-plugin.sh" "$(build_clap_info)" \
            "$plugins/CLAP/PELN RUMO.clap" "$(project_version)"
    fi
}

# The unit tests again in a Debug build (clang) under AddressSanitizer and
# UndefinedBehaviorSanitizer, with JUCE's leak detector switched on, and each fuzz
# target for a short while from the same tree; then the concurrency test under
# ThreadSanitizer. PELN_SKIP_SANITIZERS=1 skips them in the full run.
run_sanitizers() {
    install_fuzz_packages
    echo "Building the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    configure asan
    cmake --build "$repo_root/build-asan" --parallel "$jobs" --target RumoTests
    ctest --test-dir "$repo_root/build-asan" --output-on-failure --timeout 600 -L unit "$@"

    "$repo_root/scripts/fuzz.sh" "${PELN_FUZZ_SECONDS:-20}"

    echo "Building the concurrency test under ThreadSanitizer"
    configure tsan
    cmake --build "$repo_root/build-tsan" --parallel "$jobs" --target RumoTests
    TSAN_OPTIONS="halt_on_error=1" ctest --test-dir "$repo_root/build-tsan" --output-on-failure --timeout 600 -R '^Concurrency\.'
}

case "$stage" in
    quick) run_quick "$@" ;;
    main)
        build_main
        ctest --test-dir "$build_dir" --output-on-failure --timeout 600 "$@"
        ;;
    host)
        build_main
        ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -L 'host|package' "$@"
        run_vst3_midi_controllers
        ;;
    window)
        build_main
        ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -L window "$@"
        ;;
    validators)
        build_main
        run_validators
        ;;
    juce8)
        build_main
        run_juce8
        ;;
    sanitizers) run_sanitizers "$@" ;;
    all)
        build_main
        ctest --test-dir "$build_dir" --output-on-failure --timeout 600 "$@"
        run_validators
        run_vst3_midi_controllers
        run_juce8
        if [ "${PELN_SKIP_SANITIZERS:-0}" != 1 ]; then
            run_sanitizers
        fi
        ;;
esac
