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
    # In C, which the C++ files' precompiled headers and paths header are not read for.
    file(GENERATE OUTPUT "${dir}/BuildPaths.c" CONTENT "$<JOIN:${definitions},$<SEMICOLON>\n>$<SEMICOLON>\n")
    set_source_files_properties("${dir}/BuildPaths.c" PROPERTIES GENERATED TRUE)
    target_sources(${target} PRIVATE "${dir}/BuildPaths.c")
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
                 "const char ravelo_path_${name}[] = \"${path}\"")
  endforeach()
endfunction()

# A test's own code needs no release optimisation: at -O1 -g1 it compiles in half the time, while
# the code under test keeps the build's flags. GCC's flow analysis at -O1 reports reads of
# std::variant members that cannot happen, as in the sanitizer builds, and, inlining from a
# precompiled header, out-of-bounds copies inside the standard library's own strings: warnings only.
# Position-independent code throughout, as Qt asks of its users: a precompiled header serves only
# programs compiled alike.
set(RAVELO_TEST_OPTIONS -O1 -g1 -fPIC -Wno-error=maybe-uninitialized -Wno-error=array-bounds)

# ravelo_test_headers()
# The headers most test programs include (gtest's, the standard library's and, for the console's,
# Qt Widgets) compile once per build into a precompiled header of a small program, which every test
# program of that kind reads instead of parsing them again: they are most of a test's compile time.
# The program compiles with the test programs' flags and definitions, as a precompiled header
# serves only those; a test whose flags differ parses the headers itself (GCC's invalid-pch
# warning names it).
set(RAVELO_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <algorithm> <array> <atomic> <chrono>
    <condition_variable> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread>
    <unordered_map> <utility> <variant> <vector>)
function(ravelo_test_headers)
  set(main "${CMAKE_BINARY_DIR}/ravelo_test_headers.cpp")
  file(WRITE "${main}" "int main() { return 0; }\n")
  foreach(kind plain qt)
    set(carrier ravelo_test_headers_${kind})
    add_executable(${carrier} EXCLUDE_FROM_ALL "${main}")
    set_target_properties(${carrier} PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${carrier} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    target_compile_options(${carrier} PRIVATE ${RAVELO_TEST_OPTIONS})
    target_precompile_headers(${carrier} PRIVATE ${RAVELO_TEST_HEADERS})
  endforeach()
  target_link_libraries(ravelo_test_headers_qt PRIVATE Qt6::Widgets)
  target_compile_definitions(ravelo_test_headers_qt PRIVATE QT_NO_KEYWORDS)
  target_precompile_headers(ravelo_test_headers_qt PRIVATE <QtWidgets>)
endfunction()

# ravelo_use_test_headers(<target> plain|qt)
# The target's C++ files read the precompiled headers of ravelo_test_headers first. The console's
# tests all build with Qt Widgets and without Qt's keyword macros, as the Qt headers were
# precompiled.
function(ravelo_use_test_headers target kind)
  set(carrier ravelo_test_headers_${kind})
  if(NOT TARGET ${carrier})
    return()
  endif()
  add_dependencies(${target} ${carrier})
  if(kind STREQUAL "qt")
    target_link_libraries(${target} PRIVATE Qt6::Widgets)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  endif()
  target_compile_options(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_BINARY_DIR}/CMakeFiles/${carrier}.dir/cmake_pch.hxx>"
    "$<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch;-Wno-error=invalid-pch>")
endfunction()

# ravelo_test(<name> [SERIAL] [QT] [WEB] SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# The AddressSanitizer pass runs every test labelled "gui" but those of the embedded browser (label
# "web") and the programs named here, each after a comment line with its reason; a test added by
# add_test names itself to ravelo_test_in_pass. RAVELO_ASAN_ALL_GUI=ON runs these too, to work on
# them.
set(RAVELO_ASAN_LEFT_OUT_GUI_TESTS)

# The environment of every program test that runs Qt (label "gui", QT or WEB), whoever adds its
# tests: the leak check leaves out the caches the libraries below Qt keep for the process's life
# (tests/console/lsan.supp), and undefined behaviour is reported with its stack. Child programs
# (RaveloConsole, RaveloServer, the peers) inherit it.
set(RAVELO_GUI_TEST_ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/console/lsan.supp")
# Under the sanitizers without the xcb plugin's GL integration: its Mesa driver is unloaded at the
# end, and the leak check can then name neither the driver nor its allocations. Nor with a session
# bus: without an address on X libdbus starts one of its own for QtDBus, and keeps state whose
# stacks stop in the library's unnamed functions, which no suppression could name.
if(RAVELO_SANITIZE)
  list(APPEND RAVELO_GUI_TEST_ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1" "QT_XCB_GL_INTEGRATION=none"
       "DBUS_SESSION_BUS_ADDRESS=disabled:")
endif()

# Whole-program runs (the real programs on a virtual display, driven by the tests' xvfb_*.py) wait
# for each event they need with deadlines of their own, scaled by one factor: about as many times
# longer as the programs take under the build's sanitizer. The runs read it as
# RAVELO_TEST_TIME_FACTOR (tests/support/xvfb_programs.py), and ctest's time-out of each is scaled
# by it too (ravelo_program_run).
if(RAVELO_TSAN)
  set(RAVELO_TEST_TIME_FACTOR 5)
elseif(RAVELO_SANITIZE)
  set(RAVELO_TEST_TIME_FACTOR 3)
else()
  set(RAVELO_TEST_TIME_FACTOR 1)
endif()
list(APPEND RAVELO_GUI_TEST_ENVIRONMENT "RAVELO_TEST_TIME_FACTOR=${RAVELO_TEST_TIME_FACTOR}")

# ravelo_program_run(<test> <seconds> LABELS <labels...> [BROWSER] [SERIAL] [ENVIRONMENT <variables...>])
# The properties of a whole-program run added by add_test: its labels, the environment of the
# tests labelled "gui" (with the time factor), and ctest's time-out: seconds, what the run may take
# in a build without sanitizers, times the factor. BROWSER: the console shows pages of the
# embedded browser (Chromium without its sandbox, rendering in software). SERIAL: it runs alone.
# ENVIRONMENT: the run's environment instead, for a test program of ravelo_test_program, whose
# T_ENVIRONMENT holds the one of the tests labelled "gui".
function(ravelo_program_run test seconds)
  cmake_parse_arguments(R "BROWSER;SERIAL" "" "LABELS;ENVIRONMENT" ${ARGN})
  set(environment ${RAVELO_GUI_TEST_ENVIRONMENT})
  if(R_ENVIRONMENT)
    set(environment ${R_ENVIRONMENT})
  endif()
  if(R_BROWSER)
    list(APPEND environment "QTWEBENGINE_DISABLE_SANDBOX=1" "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")
  endif()
  math(EXPR timeout "${seconds} * ${RAVELO_TEST_TIME_FACTOR}")
  set_tests_properties(${test} PROPERTIES LABELS "${R_LABELS}" TIMEOUT ${timeout} ENVIRONMENT "${environment}")
  if(R_SERIAL)
    set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# One executable per test file keeps a half-written test from breaking the others.
# SERIAL: its cases run while no other test runs, for time budgets that a full machine would break.
# QT: its program runs Qt without windows; it gets the environment above, as every test labelled
# "gui" does.
# WEB: its program shows pages in the embedded browser (Qt WebEngine): Chromium runs without its
# sandbox, which needs user namespaces or a set-uid helper that a test machine or a root account
# may not give, and renders in software, as on a machine without a graphics card. Such a test is
# labelled "gui" and gets the label "web", which the sanitizer passes leave out: Chromium's own
# allocations and threads are not ours to check.
# Label "threads" for a test that starts threads, kernels, links or processes:
# the ThreadSanitizer pass of scripts/test.sh runs exactly those.
# The test program of ravelo_test and ravelo_netns_test; T_LABELS defaults to "unit".
# T_ENVIRONMENT: the environment its test runs in, for a caller that adds the test itself; a caller
# that discovers its cases does so with ravelo_discover_tests.
macro(ravelo_test_program name)
  cmake_parse_arguments(T "SERIAL;QT;WEB" "" "SOURCES;LIBS;LABELS" ${ARGN})
  # Kernels in tests run server discovery: its broadcasts stay on this machine.
  set(T_ENVIRONMENT "RAVELO_DISCOVERY_BROADCAST=127.255.255.255")
  set(T_HEADERS plain)
  if(T_QT OR T_WEB OR "gui" IN_LIST T_LABELS)
    list(APPEND T_ENVIRONMENT ${RAVELO_GUI_TEST_ENVIRONMENT})
    set(T_HEADERS qt)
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
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${T_LIBS} ravelo_test_support GTest::gtest GTest::gtest_main GTest::gmock
                        Threads::Threads)
  # Its headers come precompiled first, before the paths header (a precompiled header is used only
  # ahead of any other code).
  ravelo_use_test_headers(${name} ${T_HEADERS})
  ravelo_build_paths(${name} RAVELO_SOURCE_DIR "${CMAKE_SOURCE_DIR}" RAVELO_BINARY_DIR "${CMAKE_BINARY_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  set_target_properties(${name} PROPERTIES RAVELO_TEST_LABELS "${T_LABELS}" RAVELO_TEST_ENVIRONMENT
                                                                             "${T_ENVIRONMENT}")
  target_compile_options(${name} PRIVATE ${RAVELO_TEST_OPTIONS})
  ravelo_test_in_pass(T_IN_PASS "${T_LABELS}" ${name})
  if(NOT T_IN_PASS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endmacro()

# ravelo_test_in_pass(<out> <labels> [<test name>])
# Whether a test with these labels runs in this build's pass of scripts/test.sh: the
# ThreadSanitizer build runs the "threads" tests, the AddressSanitizer build every test but the
# "web" ones (the embedded browser's Chromium is not ours to check) and those that
# RAVELO_ASAN_LEFT_OUT_GUI_TESTS names, the normal build all. A test outside its build's pass is
# neither built by default nor known to ctest there.
function(ravelo_test_in_pass out labels)
  set(in TRUE)
  if(RAVELO_TSAN AND NOT "threads" IN_LIST labels)
    set(in FALSE)
  elseif(RAVELO_SANITIZE AND "web" IN_LIST labels)
    set(in FALSE)
  elseif(RAVELO_SANITIZE AND "gui" IN_LIST labels AND NOT RAVELO_ASAN_ALL_GUI AND ARGC GREATER 2
         AND "${ARGV2}" IN_LIST RAVELO_ASAN_LEFT_OUT_GUI_TESTS)
    set(in FALSE)
  endif()
  ravelo_check_test_directory()
  set(${out} ${in} PARENT_SCOPE)
endfunction()

# ravelo_discover_tests(<program> [SERIAL] [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value>...])
# A ctest entry per case of a program of ravelo_test_program, with its labels and its environment
# (ENVIRONMENT adds to it). The discovered tests' properties cannot carry a list: the labels and the
# environment are set when ctest has read the discovered tests.
function(ravelo_discover_tests name)
  cmake_parse_arguments(D "SERIAL" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  get_target_property(labels ${name} RAVELO_TEST_LABELS)
  get_target_property(environment ${name} RAVELO_TEST_ENVIRONMENT)
  list(APPEND environment ${D_ENVIRONMENT})
  if(NOT D_TIMEOUT)
    set(D_TIMEOUT 300)
  endif()
  set(serial FALSE)
  if(D_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${D_TIMEOUT} RUN_SERIAL ${serial})
  set(label_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${label_file}"
       "foreach(test IN LISTS ${name}_TESTS)\n"
       "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\" ENVIRONMENT \"${environment}\")\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_file}")
  set_target_properties(${name} PROPERTIES RAVELO_TESTS_DISCOVERED TRUE)
endfunction()

# At the end of each folder with tests: every test labelled "gui" that the folder added itself has
# the environment above, and every test program whose cases it discovered did so through
# ravelo_discover_tests, so no folder can leave a test without it.
function(ravelo_check_test_directory)
  get_property(checked DIRECTORY PROPERTY RAVELO_TEST_DIRECTORY_CHECKED)
  if(NOT checked)
    set_property(DIRECTORY PROPERTY RAVELO_TEST_DIRECTORY_CHECKED TRUE)
    cmake_language(DEFER CALL ravelo_finish_test_directory)
  endif()
endfunction()

function(ravelo_finish_test_directory)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    # A test the folder adds itself runs a whole program or a whole rig, the longest runs of a pass:
    # ctest starts them first (highest cost first), or a cold run, which has no times of the last
    # one, can start a five-minute run at its end.
    get_test_property(${test} COST cost)
    get_test_property(${test} TIMEOUT timeout)
    if(NOT cost AND timeout)
      set_property(TEST ${test} PROPERTY COST ${timeout})
    endif()
    get_test_property(${test} LABELS labels)
    if("gui" IN_LIST labels)
      get_test_property(${test} ENVIRONMENT environment)
      foreach(item IN LISTS RAVELO_GUI_TEST_ENVIRONMENT)
        if(NOT item IN_LIST environment)
          set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "${item}")
        endif()
      endforeach()
    endif()
  endforeach()
  get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  foreach(include IN LISTS includes)
    # What gtest_discover_tests adds: <binary dir>/<target>[<n>]_include.cmake.
    if(include MATCHES "/([^/]+)\\[[0-9]+\\]_include\\.cmake$")
      set(program "${CMAKE_MATCH_1}")
      if(NOT TARGET ${program})
        continue()
      endif()
      get_target_property(labels ${program} RAVELO_TEST_LABELS)
      get_target_property(discovered ${program} RAVELO_TESTS_DISCOVERED)
      if(labels AND NOT discovered)
        message(FATAL_ERROR "${program}: its cases are discovered with ravelo_discover_tests, which gives them their "
                            "labels and environment")
      endif()
    endif()
  endforeach()
endfunction()

# ravelo_gui_test(<name> SOURCES <files...> LIBS <targets...>)
# A test of the console's windows, offscreen.
function(ravelo_gui_test name)
  ravelo_test_program(${name} ${ARGN} LABELS gui)
  if(T_IN_PASS)
    ravelo_discover_tests(${name} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
endfunction()

function(ravelo_test name)
  ravelo_test_program(${name} ${ARGN})
  if(NOT T_IN_PASS)
    return()
  endif()
  set(serial)
  if(T_SERIAL)
    set(serial SERIAL)
  endif()
  ravelo_discover_tests(${name} ${serial})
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
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "${T_LABELS}" ENVIRONMENT "${T_ENVIRONMENT}")
endfunction()
