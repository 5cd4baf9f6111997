# SLEEF for a Windows build, from its published sources (PELN_SLEEF_SOURCE_DIR; the
# windows-kit has them, Debian has no MinGW build): a static MinGW library built
# inside this tree before the vector math. SLEEF's build runs helper programs it
# builds first, so those come from a native build of the same sources. What its
# CMake gets wrong when cross-building from Linux is mended by a patch, applied to a
# copy of the sources; one that no longer applies exactly stops the build.
include(ExternalProject)

set(peln_sleef "${CMAKE_BINARY_DIR}/sleef")
set(peln_sleef_options -DBUILD_DFT=OFF -DBUILD_TESTS=OFF -DBUILD_GNUABI_LIBS=OFF -DSLEEF_SHOW_CONFIG=OFF
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}")
# The sub-builds share the outer build's jobs where the generator allows it.
if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(peln_sleef_build "$(MAKE)")
else()
    set(peln_sleef_build "${CMAKE_COMMAND}" --build . --target)
endif()

find_program(PELN_PATCH patch REQUIRED)
ExternalProject_Add(peln_sleef_native
    PREFIX "${peln_sleef}"
    SOURCE_DIR "${peln_sleef}/source"
    BINARY_DIR "${peln_sleef}/native"
    DOWNLOAD_COMMAND "${CMAKE_COMMAND}" -E rm -rf "${peln_sleef}/source"
             COMMAND "${CMAKE_COMMAND}" -E copy_directory "${PELN_SLEEF_SOURCE_DIR}" "${peln_sleef}/source"
    PATCH_COMMAND "${PELN_PATCH}" -p1 --forward --batch --fuzz=0
                  -i "${CMAKE_CURRENT_LIST_DIR}/sleef-3.5.1-cross-build-from-linux.patch"
    CMAKE_ARGS ${peln_sleef_options}
    BUILD_COMMAND ${peln_sleef_build} mkrename mkalias mkdisp
    INSTALL_COMMAND "")

ExternalProject_Add(peln_sleef
    PREFIX "${peln_sleef}"
    SOURCE_DIR "${peln_sleef}/source"
    BINARY_DIR "${peln_sleef}/mingw"
    DOWNLOAD_COMMAND ""
    DEPENDS peln_sleef_native
    CMAKE_ARGS ${peln_sleef_options} -DBUILD_SHARED_LIBS=OFF "-DNATIVE_BUILD_DIR=${peln_sleef}/native"
               "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}"
    BUILD_COMMAND ${peln_sleef_build} sleef
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${peln_sleef}/mingw/lib/libsleef.a")

set(SLEEF_INCLUDE_DIR "${peln_sleef}/mingw/include")
set(SLEEF_LIBRARY "${peln_sleef}/mingw/lib/libsleef.a")
