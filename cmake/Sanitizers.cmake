# Sanitizer builds instrument every target, JUCE included, so that a report
# points at the real fault wherever it is.
set(PELN_SANITIZERS "" CACHE STRING "Sanitizers for every target, as for -fsanitize= (address,undefined or thread)")

# Line tables are all a report's stack needs (-g1); full debug information makes
# the framework's units compile about a third slower.
#
# The framework's assertions go to its logger there, where the unit tests install
# one that stops the run at the first (tests/helpers/AssertionsFail.h): a broken
# precondition of the framework is a failure, not a line in the output.
if(PELN_SANITIZERS)
    add_compile_options(-fsanitize=${PELN_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1 -g1)
    add_link_options(-fsanitize=${PELN_SANITIZERS})
    add_compile_definitions(JUCE_LOG_ASSERTIONS=1)
endif()
