# The CLAP, from the same code as the other formats, through clap-juce-extensions
# (which brings the CLAP headers and helpers it pins). Its sources come from the
# unpacked clap-kit when there is one (the scripts unpack ../shared/clap-kit.tar.xz
# into build-clap-kit/), else from their public repositories at the same commits
# where the network reaches them; with neither the other formats build alone.
set(PELN_CLAP_KIT_DIR "" CACHE PATH "Unpacked clap-kit: clap-juce-extensions and clap-info")
option(PELN_CLAP_FETCH "Fetch clap-juce-extensions from its public repository when no clap-kit is given" ON)

# Chosen once and never changed: hosts find saved projects' plug-ins by it.
set(PELN_CLAP_ID "audio.peln.rumo")
set(PELN_CLAP_EXTENSIONS_REPOSITORY "https://github.com/free-audio/clap-juce-extensions.git")
set(PELN_CLAP_EXTENSIONS_COMMIT "51a9359")

set(PELN_CLAP OFF)
if(PELN_CLAP_KIT_DIR AND EXISTS "${PELN_CLAP_KIT_DIR}/clap-juce-extensions/CMakeLists.txt")
    set(CLAP_JUCE_EXTENSIONS_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
    add_subdirectory("${PELN_CLAP_KIT_DIR}/clap-juce-extensions" "${CMAKE_BINARY_DIR}/clap-juce-extensions"
                     EXCLUDE_FROM_ALL)
    set(PELN_CLAP ON)
elseif(PELN_CLAP_FETCH)
    find_package(Git QUIET)
    set(reachable 1)
    if(GIT_EXECUTABLE)
        execute_process(COMMAND "${GIT_EXECUTABLE}" ls-remote --exit-code "${PELN_CLAP_EXTENSIONS_REPOSITORY}" HEAD
                        RESULT_VARIABLE reachable OUTPUT_QUIET ERROR_QUIET TIMEOUT 20)
    endif()
    if(reachable EQUAL 0)
        include(FetchContent)
        set(CLAP_JUCE_EXTENSIONS_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
        FetchContent_Declare(clap_juce_extensions
                             GIT_REPOSITORY "${PELN_CLAP_EXTENSIONS_REPOSITORY}"
                             GIT_TAG "${PELN_CLAP_EXTENSIONS_COMMIT}"
                             GIT_SUBMODULES_RECURSE ON)
        FetchContent_GetProperties(clap_juce_extensions)
        if(NOT clap_juce_extensions_POPULATED)
            FetchContent_Populate(clap_juce_extensions)
            add_subdirectory("${clap_juce_extensions_SOURCE_DIR}" "${clap_juce_extensions_BINARY_DIR}"
                             EXCLUDE_FROM_ALL)
        endif()
        set(PELN_CLAP ON)
    endif()
endif()

# For the scripts: whether this tree builds the CLAP.
set(PELN_CLAP_BUILT ${PELN_CLAP} CACHE INTERNAL "")

if(NOT PELN_CLAP)
    message(STATUS "No CLAP: no clap-kit in PELN_CLAP_KIT_DIR and no way to fetch clap-juce-extensions; "
                   "the other formats build as always")
    return()
endif()

clap_juce_extensions_plugin(TARGET PelnRumo
    CLAP_ID "${PELN_CLAP_ID}"
    CLAP_FEATURES instrument synthesizer stereo
    CLAP_MANUAL_URL "${PELN_COMPANY_WEBSITE}"
    CLAP_SUPPORT_URL "${PELN_COMPANY_WEBSITE}")

# The processor says which note events it takes through the extensions' interface.
# Its class then has another base: everything that compiles against it, through the
# shared code or the product's objects, must see it the same way.
target_link_libraries(peln_rumo PUBLIC clap_juce_extensions)
target_compile_definitions(peln_rumo PUBLIC PELN_CLAP=1)
target_compile_definitions(PelnRumo PUBLIC PELN_CLAP=1)

# The wrapper and the extensions are not ours to warn about.
get_target_property(peln_clap_sources clap_juce_sources INTERFACE_SOURCES)
set_source_files_properties(${peln_clap_sources} PROPERTIES COMPILE_OPTIONS "-w")
target_compile_options(clap_juce_extensions PRIVATE -w)
