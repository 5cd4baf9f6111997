# The framework as every Linux target builds it: a copy in the build folder with
# cmake/juce-MAJOR-linux.patch applied, never the installed package or the given
# tree themselves. The patch mends what the framework gets wrong on Linux: its
# plug-in message thread, which woke a thousand times a second in every host,
# and its JACK device, which a stopped server could crash. A patch that no longer
# applies exactly stops the configure. The copy is made again only when the
# framework or the patch changes, keeping its files' times, so a later configure
# rebuilds nothing and ccache finds every object.
find_program(PELN_PATCH patch REQUIRED)

# Copies FROM (a folder) into INTO with the patch for VERSION's major version
# applied, unless INTO already holds exactly that.
function(peln_copy_and_patch_juce from into version)
    string(REGEX MATCH "^[0-9]+" major "${version}")
    set(patch_file "${PROJECT_SOURCE_DIR}/cmake/juce-${major}-linux.patch")
    if(NOT EXISTS "${patch_file}")
        message(FATAL_ERROR "No patch for JUCE ${version} on Linux: cmake/juce-${major}-linux.patch is missing")
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")

    file(SHA256 "${patch_file}" patch_hash)
    set(stamp "${from}\n${version}\n${patch_hash}\n")
    set(stamp_file "${into}/.peln-patched")
    if(EXISTS "${stamp_file}")
        file(READ "${stamp_file}" stamp_found)
        if(stamp_found STREQUAL stamp)
            return()
        endif()
    endif()

    message(STATUS "Copying JUCE ${version} into ${into} and applying cmake/juce-${major}-linux.patch")
    file(REMOVE_RECURSE "${into}")
    file(MAKE_DIRECTORY "${into}")
    file(COPY "${from}/" DESTINATION "${into}")
    execute_process(COMMAND "${PELN_PATCH}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                            -d "${into}" -i "${patch_file}"
                    RESULT_VARIABLE patched OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT patched EQUAL 0)
        file(REMOVE_RECURSE "${into}")
        message(FATAL_ERROR "cmake/juce-${major}-linux.patch does not apply to JUCE ${version} in ${from}:\n${output}")
    endif()
    file(WRITE "${stamp_file}" "${stamp}")
endfunction()

# A JUCE source tree (PELN_JUCE_SOURCE_DIR): OUT names the patched copy to add.
function(peln_patched_juce_tree tree version out)
    set(into "${CMAKE_BINARY_DIR}/juce-${version}-patched")
    peln_copy_and_patch_juce("${tree}" "${into}" "${version}")
    set(${out} "${into}" PARENT_SCOPE)
endfunction()

# The installed package (Debian's juce-modules-source): its modules copied and
# patched, and its CMake configuration read as it is but for where the modules are.
macro(peln_patched_juce_package)
    file(GLOB peln_juce_configs "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-*/JUCEConfig.cmake"
         "/usr/lib/cmake/JUCE-*/JUCEConfig.cmake" "/usr/local/lib/cmake/JUCE-*/JUCEConfig.cmake")
    list(GET peln_juce_configs 0 peln_juce_config)
    if(NOT peln_juce_config)
        message(FATAL_ERROR "No installed JUCE (Debian's juce-modules-source), and no PELN_JUCE_SOURCE_DIR")
    endif()
    get_filename_component(peln_juce_config_dir "${peln_juce_config}" DIRECTORY)
    file(READ "${peln_juce_config}" peln_juce_config_text)
    file(STRINGS "${peln_juce_config_dir}/JUCEConfigVersion.cmake" peln_juce_version_line
         REGEX "set\\(PACKAGE_VERSION \"")
    string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" peln_juce_version "${peln_juce_version_line}")
    string(REGEX MATCH "set\\(JUCE_MODULES_DIR \"([^\"]+)\"" peln_juce_modules_line "${peln_juce_config_text}")
    set(peln_juce_installed_modules "${CMAKE_MATCH_1}")
    if(NOT peln_juce_version OR NOT IS_DIRECTORY "${peln_juce_installed_modules}")
        message(FATAL_ERROR "Cannot read where the installed JUCE's modules are from ${peln_juce_config}")
    endif()

    set(peln_juce_copy "${CMAKE_BINARY_DIR}/juce-${peln_juce_version}-patched")
    peln_copy_and_patch_juce("${peln_juce_installed_modules}/.." "${peln_juce_copy}" "${peln_juce_version}")

    # The package's configuration, with the copy's modules: what it includes from
    # its own folder stays there.
    string(REPLACE "${peln_juce_installed_modules}" "${peln_juce_copy}/modules" peln_juce_config_text
                   "${peln_juce_config_text}")
    string(REPLACE "\${CMAKE_CURRENT_LIST_DIR}" "${peln_juce_config_dir}" peln_juce_config_text
                   "${peln_juce_config_text}")
    file(WRITE "${CMAKE_BINARY_DIR}/juce-package/JUCEConfig.cmake" "${peln_juce_config_text}")
    configure_file("${peln_juce_config_dir}/JUCEConfigVersion.cmake"
                   "${CMAKE_BINARY_DIR}/juce-package/JUCEConfigVersion.cmake" COPYONLY)
    find_package(JUCE CONFIG REQUIRED PATHS "${CMAKE_BINARY_DIR}/juce-package" NO_DEFAULT_PATH)
endmacro()
