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
    if ! unpack_shared juce-8.0.4.tar.xz "$repo_root/build-juce8/source" > /dev/null; then
        skip_or_fail "the JUCE 8.0.4 stage: no juce-8.0.4.tar.xz in $shared_dir" || return 1
        return 0
    fi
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
    # The host told outside the refresh's lock (by a turn and by a restore), and a state read woken by
    # the telling: fifty times over.
    local log="$repo_root/build-tsan/refresh-fifty-times.log"
    if ! TSAN_OPTIONS="halt_on_error=1" "$repo_root/build-tsan/tests/RumoTests" --gtest_brief=1 --gtest_repeat=50 \
        --gtest_filter='Concurrency.TellingTheHostHoldsNoLockARestoreNeeds:Concurrency.ARestoreTellsTheHostUnderNoLockAReaderTakes:Concurrency.AStateReadOffTheMessageThreadWaitsForTheTellingOrARestoreAndNoLonger' \
        > "$log" 2>&1; then
        cat "$log"
        return 1
    fi
    echo "Telling the host and a state read off the message thread: $(grep -c PASSED "$log") runs of 50 passed under TSan"
}

# The Windows build, cross-built with MinGW-w64 and run under Wine: Steinberg's
# validator on the VST3, the host tests loading the VST3 and the CLAP through JUCE
# 7.0.5's hosting built the same way, clap-info on the CLAP, rumo-render.exe against
# the Linux rumo-render, the app's window against the Linux editor's picture, and the
# installer. What cannot run here is said and skipped, and fails under CI.
run_windows() {
    if [ ! -f "$shared_dir/windows-kit.tar.xz" ] || [ ! -f "$shared_dir/clap-kit.tar.xz" ]; then
        skip_or_fail "the Windows stage: it needs windows-kit.tar.xz and clap-kit.tar.xz in $shared_dir" || return 1
        return 0
    fi
    install_packages "${windows_packages[@]}" x11-apps python3-pil
    build_windows tests
    package_windows

    # The Linux tools the Windows ones are held to.
    cmake --build "$build_dir" --parallel "$jobs" --target RumoRender RumoSnapshot

    local artefacts="$windows_dir/PelnRumo_artefacts/Release" kit="$windows_kit/windows-kit/bin" status=0
    local vst3="$artefacts/VST3/PELN RUMO.vst3" clap="$artefacts/CLAP/PELN RUMO.clap"
    local host_tests="$windows_dir/tests/windows/RumoWindowsHostTests_artefacts/Release/RumoWindowsHostTests.exe"
    quietly wineboot -i

    echo "Steinberg's validator under Wine on $vst3"
    local report
    report="$(wine "$kit/validator.exe" -e "$(winepath -w "$vst3")" 2>&1 | tr -d '\r')" || status=1
    grep -E "tests passed, [0-9]+ tests failed" <<< "$report" || { echo "$report" | tail -n 40; status=1; }
    grep -qE " 0 tests failed" <<< "$report" || status=1

    echo "The Windows host tests under Wine"
    # On a display: the framework's message thread needs its window there. Each test's
    # own lines are left out; failures and the counts stay.
    "$repo_root/tests/window/run-with-window-manager.sh" wine "$host_tests" 2>&1 | tr -d '\r' |
        grep -vE '^\[ +(RUN|OK) \]|^X connection' || status=1

    echo "clap-info.exe under Wine on $clap"
    printf '#!/bin/sh\nexec wine "%s" "$(winepath -w "$1")"\n' "$kit/clap-info.exe" > "$windows_dir/clap-info-under-wine"
    chmod +x "$windows_dir/clap-info-under-wine"
    "$repo_root/tests/clap/clap-info-reads-the-plugin.sh" "$windows_dir/clap-info-under-wine" "$clap" \
        "$(project_version)" || status=1

    "$repo_root/tests/windows/render-matches-linux.sh" "$build_dir/tools/rumo-render" \
        "$windows_dir/tools/rumo-render.exe" || status=1

    "$build_dir/tools/rumo-snapshot" "$windows_dir/linux-editor.png" --scale 100 > /dev/null
    "$repo_root/tests/window/run-with-window-manager.sh" "$repo_root/tests/windows/app-starts-under-wine.sh" \
        "$artefacts/Standalone/PELN RUMO.exe" "$windows_dir/linux-editor.png" "$windows_dir/app-under-wine.png" ||
        status=1

    "$repo_root/tests/windows/installer-installs-and-uninstalls.sh" \
        "$windows_dir/package/peln-rumo-$(project_version)-windows-x64-setup.exe" "$host_tests" || status=1
    return "$status"
}

# Runs one stage of the full run and says how long it took.
timed() { # name, command...
    local name="$1" start=$SECONDS
    shift
    "$@"
    echo "Stage $name took $((SECONDS - start)) s"
}

run_main() {
    build_main
    ctest --test-dir "$build_dir" --output-on-failure --timeout 600 "$@"
}

case "$stage" in
    quick) run_quick "$@" ;;
    main) run_main "$@" ;;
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
    windows)
        configure tests
        run_windows
        ;;
    all)
        timed main run_main "$@"
        timed validators run_validators
        timed vst3-midi-controllers run_vst3_midi_controllers
        timed juce8 run_juce8
        timed windows run_windows
        if [ "${PELN_SKIP_SANITIZERS:-0}" != 1 ]; then
            timed sanitizers run_sanitizers
        else
            skip_or_fail "the sanitizer stage: PELN_SKIP_SANITIZERS=1"
        fi
        echo "The test command took $SECONDS s"
        ;;
esac
