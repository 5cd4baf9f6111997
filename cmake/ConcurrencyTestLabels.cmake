# Read by CTest after the concurrency tests' discovery (tests/CMakeLists.txt): their
# labels. The soaks of seconds (suite ConcurrencySoak) run once under
# ThreadSanitizer, the others fifty times over; all of them are unit tests too.
foreach(test IN LISTS RumoConcurrencyTests_TESTS)
    if(test MATCHES "^ConcurrencySoak\\.")
        set_tests_properties("${test}" PROPERTIES LABELS "unit;concurrency-soak")
    else()
        set_tests_properties("${test}" PROPERTIES LABELS "unit;concurrency")
    endif()
endforeach()
