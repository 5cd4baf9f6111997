#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages "${build_packages[@]}" "${test_packages[@]}"

# Everything, optimised as it ships: unit, host, window, tool and package tests.
echo "Building everything in $build_dir"
configure tests
cmake --build "$build_dir" --parallel "$jobs"
ctest --test-dir "$build_dir" --output-on-failure --timeout 600 "$@"

# The outside validators on the VST3 as it ships, and clap-info on the CLAP.
"$repo_root/scripts/validate.sh" "$build_dir/PelnRumo_artefacts/Release/VST3/PELN RUMO.vst3"
if has_clap "$build_dir"; then
    clap_info="$(build_clap_info)"
    "$repo_root/tests/clap/clap-info-reads-the-plugin.sh" "$clap_info" \
        "$build_dir/PelnRumo_artefacts/Release/CLAP/PELN RUMO.clap" "$(project_version)"
fi

# The VST3 built with MIDI-mapped parameters, through the same host tests: pitch
# bend reaches it, and the host lists the mapped parameters after the others.
echo "Building the VST3 with MIDI-mapped parameters in $repo_root/build-vst3-midi"
configure vst3-midi-controllers
cmake --build "$repo_root/build-vst3-midi" --parallel "$jobs" --target PelnRumo_VST3
# The host tests open the plug-in's window on a display of their own.
host_tests=("$repo_root/tests/window/run-with-window-manager.sh" "$build_dir/tests/host/RumoHostTests_artefacts/Release/RumoHostTests")
PELN_VST3_MIDI_CONTROLLERS=1 PELN_VST3_BUNDLE="$repo_root/build-vst3-midi/PelnRumo_artefacts/Release/VST3/PELN RUMO.vst3" \
    "${host_tests[@]}" --gtest_filter='*/VST3' --gtest_brief=1

# The same code built against JUCE 8.0.4: its unit tests, the Standalone app
# started and played through JACK, the host tests above loading its VST3 and LV2
# (a host's own framework is not the plug-in's), and the validators on its VST3.
if unpack_shared juce-8.0.4.tar.xz "$repo_root/build-juce8/source" > /dev/null; then
    echo "Building against JUCE 8.0.4 in $repo_root/build-juce8"
    configure juce8
    juce8_targets=(RumoTests RumoJackOutputProbe PelnRumo_Standalone PelnRumo_VST3 PelnRumo_LV2)
    if has_clap "$repo_root/build-juce8"; then juce8_targets+=(PelnRumo_CLAP); fi
    cmake --build "$repo_root/build-juce8" --parallel "$jobs" --target "${juce8_targets[@]}"
    ctest --test-dir "$repo_root/build-juce8" --output-on-failure --timeout 600 -L unit
    ctest --test-dir "$repo_root/build-juce8" --output-on-failure --timeout 600 -R '^Standalone'
    juce8_plugins="$repo_root/build-juce8/PelnRumo_artefacts/Release"
    PELN_VST3_BUNDLE="$juce8_plugins/VST3/PELN RUMO.vst3" PELN_LV2_BUNDLE="$juce8_plugins/LV2/PELN RUMO.lv2" \
        PELN_CLAP_BUNDLE="$juce8_plugins/CLAP/PELN RUMO.clap" "${host_tests[@]}" --gtest_brief=1
    "$repo_root/scripts/validate.sh" "$juce8_plugins/VST3/PELN RUMO.vst3"
    if has_clap "$repo_root/build-juce8"; then
        "$repo_root/tests/clap/clap-info-reads-the-plugin.sh" "$(build_clap_info)" \
            "$juce8_plugins/CLAP/PELN RUMO.clap" "$(project_version)"
    fi
fi

# The unit tests again in a Debug build (clang) under AddressSanitizer and
# UndefinedBehaviorSanitizer, with JUCE's leak detector switched on, and each fuzz
# target for a short while from the same tree; then the concurrency test under
# ThreadSanitizer.
if [ "${PELN_SKIP_SANITIZERS:-0}" != 1 ]; then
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
fi
