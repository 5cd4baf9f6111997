# The host tests of another build loading this build's bundles: a host's framework
# is not the plug-in's, so a build against JUCE 8, or with other VST3 options, meets
# the host tests of the tests tree (Debian's JUCE 7, with its hosting) without a host
# of its own. PELN_HOST_TESTS_PROGRAM names that program; PELN_HOST_TESTS_FILTER
# which of its tests run.
set(PELN_HOST_TESTS_PROGRAM "" CACHE FILEPATH "Another build's host tests, to run on this build's bundles")
set(PELN_HOST_TESTS_FILTER "*" CACHE STRING "The gtest filter of those host tests")
if(NOT PELN_HOST_TESTS_PROGRAM OR WIN32)
    return()
endif()

enable_testing()
set(peln_bundles "PELN_VST3_BUNDLE=${PELN_VST3_BUNDLE}" "PELN_LV2_BUNDLE=${PELN_LV2_BUNDLE}"
    "PELN_VST3_MIDI_CONTROLLERS=$<BOOL:${PELN_VST3_MIDI_CONTROLLERS}>")
if(TARGET PelnRumo_CLAP)
    list(APPEND peln_bundles "PELN_CLAP_BUNDLE=$<TARGET_FILE:PelnRumo_CLAP>")
endif()
# On a display of their own, for the tests that open the plug-in's window.
add_test(NAME HostTestsOfAnotherBuild
         COMMAND "${PROJECT_SOURCE_DIR}/tests/window/run-with-window-manager.sh" "${PELN_HOST_TESTS_PROGRAM}"
                 --gtest_brief=1 "--gtest_filter=${PELN_HOST_TESTS_FILTER}")
set_tests_properties(HostTestsOfAnotherBuild PROPERTIES LABELS hosted-elsewhere TIMEOUT 1200
                                                        ENVIRONMENT "${peln_bundles}")
