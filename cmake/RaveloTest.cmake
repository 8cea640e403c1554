include(GoogleTest)

# ravelo_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One executable per test file keeps a half-written test from breaking the others.
# Label "threads" for a test that starts threads, kernels, links or processes:
# the ThreadSanitizer pass of scripts/test.sh runs exactly those.
function(ravelo_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ravelo_test_support GTest::gtest GTest::gtest_main GTest::gmock
                        Threads::Threads)
  target_compile_definitions(${name} PRIVATE RAVELO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" RAVELO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  # Kernels in tests run server discovery: its broadcasts stay on this machine.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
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
