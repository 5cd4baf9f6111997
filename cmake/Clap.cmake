# The CLAP, from the same code as the other formats, through clap-juce-extensions
# (which brings the CLAP headers and helpers it pins). PELN_CLAP says whether it is
# built: AUTO (the default) builds it when the unpacked clap-kit is there (the
# scripts unpack ../shared/clap-kit.tar.xz into build-clap-kit/); ON builds it
# from the kit, or else from the public repository at the same commit (a
# configure that fails without the network); OFF never. Configuring never asks
# the network on its own.
set(PELN_CLAP_KIT_DIR "" CACHE PATH "Unpacked clap-kit: clap-juce-extensions and clap-info")
set(PELN_CLAP AUTO CACHE STRING "Build the CLAP: AUTO (when the clap-kit is there), ON or OFF")
set_property(CACHE PELN_CLAP PROPERTY STRINGS AUTO ON OFF)

# Chosen once and never changed: hosts find saved projects' plug-ins by it.
set(PELN_CLAP_ID "audio.peln.rumo")
set(PELN_CLAP_EXTENSIONS_REPOSITORY "https://github.com/free-audio/clap-juce-extensions.git")
set(PELN_CLAP_EXTENSIONS_COMMIT "51a9359")

set(peln_clap_kit_found OFF)
if(PELN_CLAP_KIT_DIR AND EXISTS "${PELN_CLAP_KIT_DIR}/clap-juce-extensions/CMakeLists.txt")
    set(peln_clap_kit_found ON)
endif()

# From here on PELN_CLAP is the decision, ON or OFF, for this file and the ones after it.
set(peln_clap_choice "${PELN_CLAP}")
set(PELN_CLAP OFF)
set(CLAP_JUCE_EXTENSIONS_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
if(peln_clap_kit_found AND NOT peln_clap_choice STREQUAL "OFF")
    add_subdirectory("${PELN_CLAP_KIT_DIR}/clap-juce-extensions" "${CMAKE_BINARY_DIR}/clap-juce-extensions"
                     EXCLUDE_FROM_ALL)
    set(PELN_CLAP ON)
elseif(peln_clap_choice STREQUAL "ON")
    include(FetchContent)
    FetchContent_Declare(clap_juce_extensions
                         GIT_REPOSITORY "${PELN_CLAP_EXTENSIONS_REPOSITORY}"
                         GIT_TAG "${PELN_CLAP_EXTENSIONS_COMMIT}"
                         GIT_SUBMODULES_RECURSE ON)
    FetchContent_GetProperties(clap_juce_extensions)
    if(NOT clap_juce_extensions_POPULATED)
        FetchContent_Populate(clap_juce_extensions)
        add_subdirectory("${clap_juce_extensions_SOURCE_DIR}" "${clap_juce_extensions_BINARY_DIR}" EXCLUDE_FROM_ALL)
    endif()
    set(PELN_CLAP ON)
elseif(NOT peln_clap_choice STREQUAL "OFF" AND NOT peln_clap_choice STREQUAL "AUTO")
    message(FATAL_ERROR "PELN_CLAP is AUTO, ON or OFF, not \"${peln_clap_choice}\"")
endif()

# For the scripts: whether this tree builds the CLAP.
set(PELN_CLAP_BUILT ${PELN_CLAP} CACHE INTERNAL "")

if(NOT PELN_CLAP)
    if(peln_clap_choice STREQUAL "AUTO")
        message(WARNING "No CLAP: no clap-kit in PELN_CLAP_KIT_DIR (\"${PELN_CLAP_KIT_DIR}\"). "
                        "The other formats build as always; -DPELN_CLAP=ON fetches clap-juce-extensions.")
    endif()
    return()
endif()

clap_juce_extensions_plugin(TARGET PelnRumo
    CLAP_ID "${PELN_CLAP_ID}"
    CLAP_FEATURES instrument synthesizer stereo
    CLAP_MANUAL_URL "${PELN_COMPANY_WEBSITE}"
    CLAP_SUPPORT_URL "${PELN_COMPANY_WEBSITE}"
    CLAP_SUPPORTS_CUSTOM_FACTORY 1)

# The processor says which note events it takes through the extensions' interface.
# Its class then has another base: everything that compiles against it, through the
# shared code or the product's objects, must see it the same way.
target_link_libraries(peln_rumo PUBLIC clap_juce_extensions)
target_compile_definitions(peln_rumo PUBLIC PELN_CLAP=1)
target_compile_definitions(PelnRumo PUBLIC PELN_CLAP=1)

# The presets a host's browser shows: the wrapper asks the product's code for the
# preset-discovery factory.
target_sources(peln_rumo PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/Source/host/ClapPresetDiscovery.cpp")
target_compile_definitions(peln_rumo PRIVATE PELN_CLAP_ID="${PELN_CLAP_ID}")

# The wrapper and the extensions are not ours to warn about.
get_target_property(peln_clap_sources clap_juce_sources INTERFACE_SOURCES)
set_source_files_properties(${peln_clap_sources} PROPERTIES COMPILE_OPTIONS "-w")
target_compile_options(clap_juce_extensions PRIVATE -w)
