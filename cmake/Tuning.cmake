# Scala scales are read and mapped by the Surge Synth Team's tuning library
# (header-only, MIT), which the scripts unpack from the shared folder's
# tuning-library.tar.xz into build-tuning-library/ (the presets look there).
# It needs C++20, so its one user compiles alone at that standard and offers a
# plain interface to the rest, which stays at C++17.
set(PELN_TUNING_LIBRARY_DIR "" CACHE PATH "Unpacked tuning-library kit: the header-only Scala tuning library")

if(NOT EXISTS "${PELN_TUNING_LIBRARY_DIR}/include/Tunings.h")
    message(FATAL_ERROR "No Scala tuning library in PELN_TUNING_LIBRARY_DIR (\"${PELN_TUNING_LIBRARY_DIR}\"): "
                        "the scripts unpack ../shared/tuning-library.tar.xz into build-tuning-library/.")
endif()

add_library(peln_scala_mapping STATIC Source/tuning/ScalaMapping.cpp)
set_target_properties(peln_scala_mapping PROPERTIES CXX_STANDARD 20 POSITION_INDEPENDENT_CODE ON)
target_include_directories(peln_scala_mapping PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/Source")
target_include_directories(peln_scala_mapping SYSTEM PRIVATE "${PELN_TUNING_LIBRARY_DIR}/include")
target_link_libraries(peln_scala_mapping PRIVATE juce::juce_recommended_warning_flags)
