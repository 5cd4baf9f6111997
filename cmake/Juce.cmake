# JUCE comes from the system's CMake package (Debian's juce-modules-source) unless a
# source tree is given, which is how the same project builds on JUCE 8.
set(PELN_JUCE_SOURCE_DIR "" CACHE PATH "Optional JUCE source tree to build against instead of the installed package")

# On Linux every target builds from a copy of the framework in the build folder,
# mended by cmake/juce-MAJOR-linux.patch (see cmake/JucePatched.cmake); Windows
# builds the kit's tree as it is.
include(cmake/JucePatched.cmake)
if(PELN_JUCE_SOURCE_DIR)
    # The tree's project() sets its version in its own scope only.
    file(STRINGS "${PELN_JUCE_SOURCE_DIR}/CMakeLists.txt" juce_project_line REGEX "project\\(JUCE VERSION")
    string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" JUCE_VERSION "${juce_project_line}")
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        peln_patched_juce_tree("${PELN_JUCE_SOURCE_DIR}" "${JUCE_VERSION}" peln_juce_tree)
    else()
        set(peln_juce_tree "${PELN_JUCE_SOURCE_DIR}")
    endif()
    # The framework configures its helper (juceaide) in a tree of its own, which
    # holds on to the source it was first made from: a build folder made before the
    # patched copy (or from another tree) would fail there.
    set(peln_juceaide_cache "${CMAKE_BINARY_DIR}/JUCE/tools/CMakeCache.txt")
    if(EXISTS "${peln_juceaide_cache}")
        file(STRINGS "${peln_juceaide_cache}" peln_juceaide_home REGEX "^CMAKE_HOME_DIRECTORY:")
        string(REGEX REPLACE "^[^=]*=" "" peln_juceaide_home "${peln_juceaide_home}")
        if(NOT peln_juceaide_home STREQUAL peln_juce_tree)
            file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/JUCE/tools")
        endif()
    endif()
    add_subdirectory("${peln_juce_tree}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
else()
    peln_patched_juce_package()
endif()

if(NOT JUCE_VERSION)
    message(FATAL_ERROR "Cannot tell which JUCE version this is")
endif()

find_program(PELN_CCACHE ccache)
if(PELN_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${PELN_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${PELN_CCACHE}")
endif()

# Settings shared by every target that compiles JUCE: the features the instrument does
# not use are switched off, so they neither link nor show up in a host.
add_library(peln_juce_settings INTERFACE)
target_compile_definitions(peln_juce_settings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0)

# JUCE 8 has neither the splash screen nor the usage reporting, and says so when
# they are switched off.
if(JUCE_VERSION VERSION_LESS 8)
    target_compile_definitions(peln_juce_settings INTERFACE JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_REPORT_APP_USAGE=0)
endif()

# The framework's code is not ours to warn about, and a build shows only our own
# warnings: its headers are system headers to everything that includes them, and
# its module units, which each target that links a module compiles itself, build
# with warnings off. Call peln_quiet_juce_units() in every directory that makes
# such a target.
file(GLOB peln_juce_modules LIST_DIRECTORIES true RELATIVE "${JUCE_MODULES_DIR}" "${JUCE_MODULES_DIR}/juce_*")
foreach(module IN LISTS peln_juce_modules)
    if(TARGET ${module})
        set_target_properties(${module} PROPERTIES SYSTEM TRUE)
    endif()
endforeach()
file(GLOB peln_juce_module_units "${JUCE_MODULES_DIR}/juce_*/juce_*.cpp" "${JUCE_MODULES_DIR}/juce_*/juce_*.c")

function(peln_quiet_juce_units)
    set_source_files_properties(${peln_juce_module_units} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
