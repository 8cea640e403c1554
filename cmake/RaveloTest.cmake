include(GoogleTest)

# ravelo_build_paths(<target> <NAME> <path> [<NAME> <path>...])
# The paths a test or bench program names (the source and build trees, helper programs, scripts):
# each NAME is a macro of a header that the target's C++ files include first, standing for a
# constant of a small file generated for the target. As compiler definitions they would put this
# clone's absolute paths into every file that names one, and a fresh clone elsewhere would find
# none of those files in the compiler cache. Paths may be generator expressions.
function(ravelo_build_paths target)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths")
  get_target_property(made ${target} RAVELO_BUILD_PATHS_MADE)
  if(NOT made)
    set(declarations "$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},RAVELO_BUILD_PATH_DECLARATIONS>>")
    set(macros "$<TARGET_PROPERTY:${target},RAVELO_BUILD_PATH_MACROS>")
    set(definitions "$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},RAVELO_BUILD_PATH_DEFINITIONS>>")
    file(GENERATE OUTPUT "${dir}/RaveloBuildPaths.h"
         CONTENT "#pragma once\n$<JOIN:${declarations},$<SEMICOLON>\n>$<SEMICOLON>\n$<JOIN:${macros},\n>\n")
    file(GENERATE OUTPUT "${dir}/BuildPaths.cpp" CONTENT "$<JOIN:${definitions},$<SEMICOLON>\n>$<SEMICOLON>\n")
    set_source_files_properties("${dir}/BuildPaths.cpp" PROPERTIES GENERATED TRUE)
    target_sources(${target} PRIVATE "${dir}/BuildPaths.cpp")
    # Found through the include path, so the compiler sees the same relative name in every clone.
    target_include_directories(${target} PRIVATE "${dir}")
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include RaveloBuildPaths.h>")
    set_target_properties(${target} PROPERTIES RAVELO_BUILD_PATHS_MADE TRUE)
  endif()
  set(items ${ARGN})
  list(LENGTH items count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET items ${i} name)
    list(GET items ${j} path)
    set_property(TARGET ${target} APPEND PROPERTY RAVELO_BUILD_PATH_DECLARATIONS
                 "extern \"C\" const char ravelo_path_${name}[]")
    set_property(TARGET ${target} APPEND PROPERTY RAVELO_BUILD_PATH_MACROS "#define ${name} ravelo_path_${name}")
    set_property(TARGET ${target} APPEND PROPERTY RAVELO_BUILD_PATH_DEFINITIONS
                 "extern \"C\" const char ravelo_path_${name}[] = \"${path}\"")
  endforeach()
endfunction()

# ravelo_test(<name> [SERIAL] [QT] [WEB] SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# The console's tests that the AddressSanitizer pass runs besides the tests without windows.
set(RAVELO_ASAN_GUI_TESTS ModalStopProgramTest QuestionsProgramTest RunControlTest LapViewListTest
    ConsoleXvfbStopUnderWizard)

# One executable per test file keeps a half-written test from breaking the others.
# SERIAL: its cases run while no other test runs, for time budgets that a full machine would break.
# QT: its program runs Qt without windows; the caches the libraries below Qt keep for the process's
# life are left out of the leak check (tests/console/lsan.supp), as for every test labelled "gui".
# WEB: its program shows pages in the embedded browser (Qt WebEngine): Chromium runs without its
# sandbox, which needs user namespaces or a set-uid helper that a test machine or a root account
# may not give, and renders in software, as on a machine without a graphics card. Such a test is
# labelled "gui" and gets the label "web", which the sanitizer passes leave out: Chromium's own
# allocations and threads are not ours to check.
# Label "threads" for a test that starts threads, kernels, links or processes:
# the ThreadSanitizer pass of scripts/test.sh runs exactly those.
# The test program of ravelo_test and ravelo_netns_test; T_LABELS defaults to "unit".
# T_ENVIRONMENT: the environment its test runs in, for a caller that adds the test itself.
macro(ravelo_test_program name)
  cmake_parse_arguments(T "SERIAL;QT;WEB" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if("${name}" IN_LIST RAVELO_ASAN_GUI_TESTS)
    list(APPEND T_LABELS asan)
  endif()
  # Kernels in tests run server discovery: its broadcasts stay on this machine.
  set(T_ENVIRONMENT "RAVELO_DISCOVERY_BROADCAST=127.255.255.255")
  if(T_QT OR T_WEB OR "gui" IN_LIST T_LABELS)
    list(APPEND T_ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/console/lsan.supp")
  endif()
  if(T_WEB AND NOT "gui" IN_LIST T_LABELS)
    message(FATAL_ERROR "${name}: a test of the embedded browser is labelled gui")
  endif()
  if(T_WEB)
    list(APPEND T_LABELS web)
    list(APPEND T_ENVIRONMENT "QTWEBENGINE_DISABLE_SANDBOX=1" "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"
         "QT_QUICK_BACKEND=software")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ravelo_test_support GTest::gtest GTest::gtest_main GTest::gmock
                        Threads::Threads)
  ravelo_build_paths(${name} RAVELO_SOURCE_DIR "${CMAKE_SOURCE_DIR}" RAVELO_BINARY_DIR "${CMAKE_BINARY_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  # A test's own code needs no release optimisation: at -O1 -g1 it compiles in half the time,
  # while the code under test keeps the build's flags. GCC's flow analysis at -O1 reports reads of
  # std::variant members that cannot happen, as in the sanitizer builds: warnings only.
  target_compile_options(${name} PRIVATE -O1 -g1 -Wno-error=maybe-uninitialized)
  ravelo_test_in_pass(T_IN_PASS "${T_LABELS}")
  if(NOT T_IN_PASS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endmacro()

# Whether a test with these labels runs in this build's pass of scripts/test.sh: the
# ThreadSanitizer build runs the "threads" tests, the AddressSanitizer build every test but the
# "web" ones (the embedded browser's Chromium is not ours to check) and of the other "gui" ones those
# that RAVELO_ASAN_GUI_TESTS names (the console's lifetimes across modal loops, lost links and
# module stops; the rest of the console's tests still meet faults of their own there), the normal
# build all. A test outside its build's pass is neither built by default nor known to ctest there.
function(ravelo_test_in_pass out labels)
  set(in TRUE)
  if(RAVELO_TSAN AND NOT "threads" IN_LIST labels)
    set(in FALSE)
  elseif(RAVELO_SANITIZE AND "web" IN_LIST labels)
    set(in FALSE)
  elseif(RAVELO_SANITIZE AND "gui" IN_LIST labels AND NOT "asan" IN_LIST labels AND NOT RAVELO_ASAN_ALL_GUI)
    set(in FALSE)
  endif()
  set(${out} ${in} PARENT_SCOPE)
endfunction()

function(ravelo_test name)
  ravelo_test_program(${name} ${ARGN})
  if(NOT T_IN_PASS)
    return()
  endif()
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial})
  set(environment "${T_ENVIRONMENT}")
  # The discovered tests' properties cannot carry a list: the labels and the environment are set
  # when ctest has read the discovered tests.
  set(label_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${label_file}"
       "foreach(test IN LISTS ${name}_TESTS)\n"
       "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${T_LABELS}\" ENVIRONMENT \"${environment}\")\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_file}")
endfunction()

# ravelo_netns_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# A test whose program binds a fixed port (the practice feed's 50020): it runs in a user and
# network namespace of its own with only a loopback interface, so parallel tests and the
# machine's own services never meet it. One ctest entry runs all its cases.
function(ravelo_netns_test name)
  ravelo_test_program(${name} ${ARGN})
  if(NOT T_IN_PASS)
    return()
  endif()
  add_test(NAME ${name} COMMAND unshare --user --map-root-user --net sh -c "ip link set lo up && exec \"$0\""
                                $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "${T_LABELS}"
                       ENVIRONMENT "RAVELO_DISCOVERY_BROADCAST=127.255.255.255")
endfunction()
