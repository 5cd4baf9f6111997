set(PELN_LV2_URI "https://peln.audio/plugins/rumo")

# LV2 is a Linux format here; Windows hosts take the VST3 and the CLAP.
if(WIN32)
    set(peln_formats VST3 Standalone)
else()
    set(peln_formats VST3 LV2 Standalone)
endif()

juce_add_plugin(PelnRumo
    PRODUCT_NAME "${PELN_PRODUCT_NAME}"
    COMPANY_NAME "${PELN_COMPANY_NAME}"
    COMPANY_WEBSITE "${PELN_COMPANY_WEBSITE}"
    COMPANY_EMAIL "mailto:${PELN_COMPANY_EMAIL}" # LV2 metadata wants the URI form
    VERSION ${PROJECT_VERSION}
    DESCRIPTION "${PELN_DESCRIPTION}"
    BUNDLE_ID com.peln.rumo
    PLUGIN_MANUFACTURER_CODE Pelx
    PLUGIN_CODE Rmo1
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Synth
    LV2URI "${PELN_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE
    FORMATS ${peln_formats})

# Only the VST3 client reads this; the framework's default would be on.
target_compile_definitions(PelnRumo_VST3 PRIVATE
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=$<BOOL:${PELN_VST3_MIDI_CONTROLLERS}>)

# On Linux the Standalone app plays through JACK as well as ALSA. The framework loads
# libjack when the app starts, so nothing links it and the plug-ins never touch it; the
# build needs only its header (Debian's libjack-jackd2-dev). On Windows it plays
# through WASAPI and DirectSound, the framework's defaults there.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_path(JACK_INCLUDE_DIR jack/jack.h REQUIRED)
    target_include_directories(PelnRumo SYSTEM PRIVATE "${JACK_INCLUDE_DIR}")
    target_compile_definitions(PelnRumo PRIVATE JUCE_JACK=1)
endif()

# JUCE 7's LV2 client reads the URI from this macro rather than from LV2URI.
target_compile_definitions(PelnRumo PUBLIC JucePlugin_LV2URI="${PELN_LV2_URI}")

# Vector math with run-time dispatch: one file per instruction set, each compiled
# for its own, and the width-one path every processor runs, all on SLEEF's
# deterministic kernels (Debian's libsleef-dev).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(peln_vector_default ON)
else()
    set(peln_vector_default OFF)
endif()
option(PELN_VECTOR_MATH "Build the SSE2 and AVX paths (x86-64); off, every processor runs the width-one path"
       ${peln_vector_default})

set(PELN_SLEEF_SOURCE_DIR "" CACHE PATH "SLEEF's sources, to build it here (a Windows build; otherwise Debian's)")
if(WIN32 AND PELN_SLEEF_SOURCE_DIR)
    include(cmake/WindowsSleef.cmake)
endif()
find_path(SLEEF_INCLUDE_DIR sleef.h REQUIRED)
find_library(SLEEF_LIBRARY sleef REQUIRED)
add_library(peln_vector_math STATIC Source/dsp/PortableMath.cpp Source/dsp/VectorMath.cpp Source/dsp/vector/WidthOne.cpp)
set_target_properties(peln_vector_math PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(peln_vector_math PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/Source")
target_include_directories(peln_vector_math PRIVATE "${SLEEF_INCLUDE_DIR}")
target_link_libraries(peln_vector_math PRIVATE "${SLEEF_LIBRARY}")
if(WIN32)
    target_compile_definitions(peln_vector_math PRIVATE SLEEF_STATIC_LIBS) # linked in, not a DLL
endif()
if(TARGET peln_sleef)
    add_dependencies(peln_vector_math peln_sleef)
endif()
if(PELN_VECTOR_MATH)
    target_sources(peln_vector_math PRIVATE Source/dsp/vector/Sse2.cpp Source/dsp/vector/Avx.cpp)
    set_source_files_properties(Source/dsp/vector/Avx.cpp PROPERTIES COMPILE_OPTIONS "-mavx")
    target_compile_definitions(peln_vector_math PRIVATE PELN_VECTOR_MATH=1)
endif()
# Every element the same on every path: no multiply-add is ever fused.
target_compile_options(peln_vector_math PRIVATE -ffp-contract=off)

# The product's code, compiled once against the framework's headers. Its objects go
# into the shared-code library below, which the formats, tests, tools, fuzzers and
# benchmarks link, and into the host tests, which bring a JUCE of their own that can
# host plug-ins.
add_library(peln_rumo OBJECT
    Source/state/EditHistory.cpp
    Source/state/Microtuning.cpp
    Source/host/HostValueRefresh.cpp
    Source/host/WellFormedMidi.cpp
    Source/host/PerNoteEvents.cpp
    Source/host/ClapPresets.cpp
    Source/instance/Instance.cpp
    Source/instance/InstanceState.cpp
    Source/instance/MidiLearn.cpp
    Source/state/ControllerBindings.cpp
    Source/dsp/LastHit.cpp
    Source/state/NumberText.cpp
    Source/dsp/DcFilter.cpp
    Source/dsp/DriveCurves.cpp
    Source/dsp/Oversampler.cpp
    Source/dsp/CharacterStage.cpp
    Source/dsp/OutputStage.cpp
    Source/state/Params.cpp
    Source/PluginEditor.cpp
    Source/PluginProcessor.cpp
    Source/presets/PresetList.cpp
    Source/presets/SoundLibrary.cpp
    Source/presets/StrictXml.cpp
    Source/state/PresetSelection.cpp
    Source/Presets.cpp
    Source/dsp/MpeZone.cpp
    Source/dsp/RumoSynth.cpp
    Source/dsp/RumoSynthMpe.cpp
    Source/dsp/RumoVoice.cpp
    Source/dsp/ToneFilter.cpp
    Source/state/Settings.cpp
    Source/state/SettingSpec.cpp
    Source/state/StateDecoder.cpp
    Source/state/StateSanitiser.cpp
    Source/presets/UserPresets.cpp
    Source/userfiles/InstanceTempFolder.cpp
    Source/userfiles/Processes.cpp
    Source/userfiles/UserFolders.cpp
    Source/userfiles/UserSettings.cpp
    Source/dsp/VoiceBank.cpp
    Source/offline/MidiFile.cpp
    Source/offline/NoteNames.cpp
    Source/offline/OfflineRender.cpp
    Source/offline/RenderJob.cpp
    Source/ui/DialogPanel.cpp
    Source/ui/FileChoosers.cpp
    Source/ui/FocusRing.cpp
    Source/ui/KnobSlider.cpp
    Source/ui/LastHitView.cpp
    Source/ui/MeterComponent.cpp
    Source/ui/PelnLookAndFeel.cpp
    Source/ui/Tooltips.cpp
    Source/window/Backdrop.cpp
    Source/window/ComputerKeys.cpp
    Source/window/DialogHost.cpp
    Source/window/HitActions.cpp
    Source/window/HitExport.cpp
    Source/window/ParameterControls.cpp
    Source/window/PresetBar.cpp
    Source/window/ScaleButton.cpp
    Source/window/SettingsBand.cpp
    Source/window/CharacterPanel.cpp
    Source/window/SoundPanel.cpp
    Source/window/TuningRow.cpp
    Source/window/XEventQueueWake.cpp)
set_target_properties(peln_rumo PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The character's loops take square roots over arrays: without errno to set, they
# run in vectors (the roots are IEEE's either way, so the samples are the same).
set_source_files_properties(Source/dsp/CharacterStage.cpp Source/dsp/DriveCurves.cpp
                            PROPERTIES COMPILE_OPTIONS "-fno-math-errno")
target_include_directories(peln_rumo PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/Source")
# The plug-in's identity and module settings, exactly as the shared-code library has them.
target_include_directories(peln_rumo SYSTEM PRIVATE "${JUCE_MODULES_DIR}")
target_compile_definitions(peln_rumo PRIVATE $<TARGET_PROPERTY:PelnRumo,COMPILE_DEFINITIONS>)
target_link_libraries(peln_rumo
    PUBLIC peln_vector_math peln_scala_mapping
    PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)

target_include_directories(PelnRumo PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/Source")

# The Standalone app's window, compiled like the product's code; the app itself
# (its settings file, the framework's application replaced) only in the app.
add_library(peln_standalone OBJECT Source/standalone/AudioOutputNotice.cpp Source/standalone/AudioOutputs.cpp
                                   Source/standalone/DesktopSession.cpp Source/standalone/JackServerWatch.cpp
                                   Source/standalone/StandaloneWindow.cpp)
target_include_directories(peln_standalone PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/Source")
target_include_directories(peln_standalone SYSTEM PRIVATE "${JUCE_MODULES_DIR}")
# The window reaches the instrument's undo history: the processor's headers, as the product's code sees them.
target_include_directories(peln_standalone PRIVATE $<TARGET_PROPERTY:PelnRumo,INCLUDE_DIRECTORIES>)
target_compile_definitions(peln_standalone PRIVATE $<TARGET_PROPERTY:PelnRumo,COMPILE_DEFINITIONS>)
target_link_libraries(peln_standalone PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
target_sources(PelnRumo_Standalone PRIVATE Source/standalone/StandaloneApp.cpp)
target_compile_definitions(PelnRumo_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(PelnRumo_Standalone PRIVATE peln_standalone)

# The JUCE modules are linked privately so that their sources compile once, into this
# shared-code library; tests and tools link it and borrow its include paths and defines.
target_link_libraries(PelnRumo
    PRIVATE
        peln_rumo
        peln_juce_settings
        juce::juce_audio_utils
    PUBLIC
        peln_vector_math
        peln_scala_mapping
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# The tools' spectrum uses the framework's FFT; nothing of it links into the plug-in,
# and builds without the tools need not compile it.
if(PELN_BUILD_TOOLS)
    target_link_libraries(PelnRumo PRIVATE juce::juce_dsp)
endif()

# Everything a target needs to compile against the shared-code library's JUCE headers.
add_library(peln_shared_code INTERFACE)
target_include_directories(peln_shared_code INTERFACE $<TARGET_PROPERTY:PelnRumo,INCLUDE_DIRECTORIES>)
target_compile_definitions(peln_shared_code INTERFACE $<TARGET_PROPERTY:PelnRumo,COMPILE_DEFINITIONS>)
target_link_libraries(peln_shared_code INTERFACE PelnRumo)
peln_quiet_juce_units()

# The fourth format, where its sources are at hand.
include(cmake/Clap.cmake)
