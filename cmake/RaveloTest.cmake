include(GoogleTest)

# ravelo_test(<name> [SERIAL] SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One executable per test file keeps a half-written test from breaking the others.
# SERIAL: its cases run while no other test runs, for time budgets that a full machine would break.
# Label "threads" for a test that starts threads, kernels, links or processes:
# the ThreadSanitizer pass of scripts/test.sh runs exactly those.
# The test program of ravelo_test and ravelo_netns_test; T_LABELS defaults to "unit".
macro(ravelo_test_program name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ravelo_test_support GTest::gtest GTest::gtest_main GTest::gmock
                        Threads::Threads)
  target_compile_definitions(${name} PRIVATE RAVELO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" RAVELO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
endmacro()

function(ravelo_test name)
  ravelo_test_program(${name} ${ARGN})
  # Kernels in tests run server discovery: its broadcasts stay on this machine.
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial}
                       ENVIRONMENT "RAVELO_DISCOVERY_BROADCAST=127.255.255.255")
  # The discovered tests' properties cannot carry a list: the labels are set
  # when ctest has read the discovered tests.
  set(label_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${label_file}"
       "foreach(test IN LISTS ${name}_TESTS)\n"
       "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${T_LABELS}\")\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_file}")
endfunction()

# ravelo_netns_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# A test whose program binds a fixed port (the practice feed's 50020): it runs in a user and
# network namespace of its own with only a loopback interface, so parallel tests and the
# machine's own services never meet it. One ctest entry runs all its cases.
function(ravelo_netns_test name)
  ravelo_test_program(${name} ${ARGN})
  add_test(NAME ${name} COMMAND unshare --user --map-root-user --net sh -c "ip link set lo up && exec \"$0\""
                                $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "${T_LABELS}"
                       ENVIRONMENT "RAVELO_DISCOVERY_BROADCAST=127.255.255.255")
endfunction()
