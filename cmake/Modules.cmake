# Helpers shared by the module folders.

# GoogleTest from the sources that Debian's googletest package ships, built by
# both builds.
function(halvo_add_googletest)
  set(GTEST_SRC /usr/src/googletest)
  if(NOT EXISTS ${GTEST_SRC}/CMakeLists.txt)
    message(FATAL_ERROR "googletest sources not found in ${GTEST_SRC}: run tools/setup.sh")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # gtest's own sources trip over a few compilers' warnings; they are not
  # ours, and warnings are errors in our own code only.
  foreach(t gtest gtest_main gmock gmock_main)
    target_compile_options(${t} PRIVATE -w)
  endforeach()
endfunction()

# halvo_add_tests(NAME name SOURCES ... LIBS ... [LOCK resource] [TIMEOUT s]
#                 [WHOLE_FILTER gtest-filter])
# One test executable per module folder; every test case becomes a ctest test,
# discovered when the tests run (discovery through Wine at build time would
# slow every build). The program is also the ctest test whole.NAME (label
# "whole"): all of its tests in one process in a shuffled order, the seed
# from GTEST_RANDOM_SEED, so that a test that depends on what another left
# behind in the process fails. WHOLE_FILTER leaves out of that run the tests
# that need a process of their own (tools/NOTES.md, Test kit, names them and why).
include(GoogleTest)

# halvo_wine_pass_rule(TEST...): under Wine a test passes only by gtest's own
# word that its tests ran and passed: a program that a failing Wine server
# ends early with exit code 0 must not count as passed, nor a filter that
# matched no test. A non-zero exit (a failed test too), which the wrapper
# reports, still fails. The rule of every Windows test that is not one
# discovered test case.
function(halvo_wine_pass_rule)
  if(NOT WIN32)
    return()
  endif()
  set_tests_properties(${ARGN} PROPERTIES
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [1-9][0-9]* tests?\\."
    FAIL_REGULAR_EXPRESSION "wine-run: the program ended with code")
endfunction()

function(halvo_add_tests)
  cmake_parse_arguments(T "" "NAME;LOCK;TIMEOUT;WHOLE_FILTER" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} gmock gtest_main)
  if(WIN32)
    # At exit the program waits for its threads to have started, which a
    # thread that Wine stops inside its own start does not survive
    # (tools/testkit/startguard.cpp).
    target_link_libraries(${T_NAME} PRIVATE halvostartguard)
  endif()
  set(props TIMEOUT ${T_TIMEOUT})
  if(WIN32)
    # Each discovered test runs one test case: gtest must say that it ran
    # and passed that one (see halvo_wine_pass_rule).
    list(APPEND props PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\."
                      FAIL_REGULAR_EXPRESSION "wine-run: the program ended with code")
  endif()
  if(T_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})

  set(whole_args --gtest_shuffle)
  if(T_WHOLE_FILTER)
    list(APPEND whole_args --gtest_filter=${T_WHOLE_FILTER})
  endif()
  add_test(NAME whole.${T_NAME} COMMAND ${T_NAME} ${whole_args})
  # The whole program takes as long as its tests together: ten minutes at
  # most (the longest takes well under one). Its cost starts it before the
  # single cases, so that a run without ctest's own timings of an earlier
  # run (a fresh tree) does not end waiting on one long program.
  set_tests_properties(whole.${T_NAME} PROPERTIES LABELS whole TIMEOUT 600 COST 1000)
  if(T_LOCK)
    set_tests_properties(whole.${T_NAME} PROPERTIES RESOURCE_LOCK ${T_LOCK})
  endif()
  if(WIN32 AND NOT T_WHOLE_FILTER)
    # The whole program runs every case that the discovery made a ctest test
    # of, no more and no fewer: the wrapper compares gtest's count with the
    # discovered tests file (gtest_discover_tests names it by the target and
    # its first discovery), so that a listing that lost cases fails.
    set_tests_properties(whole.${T_NAME} PROPERTIES
      ENVIRONMENT "HALVO_WINE_CASES_FILE=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}[1]_tests.cmake")
  endif()
  halvo_wine_pass_rule(whole.${T_NAME})
endfunction()

# halvo_add_benchmark(NAME name SOURCES ... LIBS ...): a Google Benchmark
# program of the native build. In a tree without the sanitizers (the
# benchmark tree, HALVO_SANITIZE=OFF) it is also the ctest test bench.NAME
# (label "bench"): every case of the program for a moment, so that a
# benchmark that no longer runs fails; its figures mean nothing.
function(halvo_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(WIN32)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  if(NOT HALVO_SANITIZE)
    add_test(NAME bench.${B_NAME} COMMAND ${B_NAME} --benchmark_min_time=0.001)
    set_tests_properties(bench.${B_NAME} PROPERTIES LABELS bench TIMEOUT 300)
  endif()
endfunction()

# halvo_add_fuzzer(NAME name SOURCES ... [LIBS ...] CORPUS dir [DICT file ...] [SHIM] [ALLOW fault ...])
# A libFuzzer target fuzz_NAME of the fuzz tree (HALVO_FUZZ=ON); nothing in
# the other builds. SOURCES are the target's own file and the module sources
# it exercises, compiled with the fuzzer's coverage and the sanitizers. SHIM
# compiles them as Windows code over the shim (tools/fuzz/shim): _WIN32
# defined, the shim first on the include path and its crt.h included ahead.
# CORPUS is the seed folder in the tree; the inputs of faults found and
# mended are kept there. DICT names the format's dictionaries (libFuzzer's
# "name"="bytes" lines), joined into one for the target; a target declared
# without one takes those tools/fuzz/CMakeLists.txt lists for its name. The
# ctest test fuzz.NAME runs the target through tools/fuzz/fuzzrun.sh for
# HALVO_FUZZ_S seconds (read when the test runs; default 60) from its seeds
# and the inputs kept in crashes/NAME beside them and in
# tools/fuzz/crashes/NAME; a finding fails it and is written to
# build/fuzz/findings/NAME/. ALLOW names known faults (tools/fuzz/fuzzcheck.h)
# that the test lets pass while they are being mended; tools/fuzz.sh, which
# runs the targets for longer, allows none.
function(halvo_add_fuzzer)
  if(NOT HALVO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "SHIM" "NAME;CORPUS" "SOURCES;LIBS;ALLOW;DICT" ${ARGN})
  if(NOT F_NAME OR NOT F_SOURCES OR NOT F_CORPUS)
    message(FATAL_ERROR "halvo_add_fuzzer needs NAME, SOURCES and CORPUS")
  endif()
  get_filename_component(seeds "${F_CORPUS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${seeds}")
    message(FATAL_ERROR "fuzz target ${F_NAME}: no seed corpus ${seeds}")
  endif()
  set(target fuzz_${F_NAME})
  add_executable(${target} ${F_SOURCES})
  target_compile_options(${target} PRIVATE ${HALVO_FUZZ_FLAGS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  if(F_SHIM)
    target_include_directories(${target} BEFORE PRIVATE ${HALVO_FUZZ_SHIM_DIR})
    target_compile_definitions(${target} PRIVATE _WIN32=1)
    target_compile_options(${target} PRIVATE -include ${HALVO_FUZZ_SHIM_DIR}/crt.h)
    target_link_libraries(${target} PRIVATE halvofuzzshim)
  endif()
  target_link_libraries(${target} PRIVATE ${F_LIBS} halvofuzzcheck)

  # The dictionary: the files named, one after the other, in the build tree.
  set(dicts)
  foreach(d IN LISTS F_DICT)
    get_filename_component(d "${d}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND dicts ${d})
  endforeach()
  if(NOT dicts)
    get_property(dicts GLOBAL PROPERTY HALVO_FUZZ_DICT_${F_NAME})
  endif()
  set(dict -)
  if(dicts)
    set(dict ${CMAKE_BINARY_DIR}/dict/${F_NAME}.dict)
    set(text "")
    foreach(d IN LISTS dicts)
      if(NOT EXISTS "${d}")
        message(FATAL_ERROR "fuzz target ${F_NAME}: no dictionary ${d}")
      endif()
      file(READ "${d}" part)
      string(APPEND text "${part}\n")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${d}")
    endforeach()
    file(WRITE ${dict} "${text}")
  endif()

  # The kept inputs of faults found and not yet mended run too: crashes/NAME
  # beside the seeds, and tools/fuzz/crashes/NAME for a finding kept by
  # someone other than the module's owner. The runner leaves out the
  # folders that do not exist.
  set(kept ${CMAKE_CURRENT_SOURCE_DIR}/crashes/${F_NAME} ${HALVO_FUZZ_TOOLS_DIR}/crashes/${F_NAME})
  set(findings ${CMAKE_BINARY_DIR}/findings/${F_NAME})
  # The tests start from the seeds in a fresh corpus of their own, so that a
  # run of the tests costs the same however long tools/fuzz.sh has grown the
  # corpus it keeps in build/fuzz/corpus/NAME.
  add_test(NAME fuzz.${F_NAME}
    COMMAND ${HALVO_FUZZ_TOOLS_DIR}/fuzzrun.sh --fresh $<TARGET_FILE:${target}>
      ${CMAKE_BINARY_DIR}/test-corpus/${F_NAME} ${findings} ${dict} ${seeds} ${kept})
  # The runner stops a run two minutes after its time; ctest's own limit is
  # the one test.sh gives from the same HALVO_FUZZ_S.
  set_tests_properties(fuzz.${F_NAME} PROPERTIES LABELS fuzz)
  if(F_ALLOW)
    string(REPLACE ";" "," allow "${F_ALLOW}")
    set_tests_properties(fuzz.${F_NAME} PROPERTIES ENVIRONMENT "HALVO_FUZZ_ALLOW=${allow}")
  endif()
  # tools/fuzz.sh runs a target from this list: its name, executable,
  # dictionary, seeds and kept inputs.
  string(REPLACE ";" " " folders "${seeds};${kept}")
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz-targets.txt
       "${F_NAME} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${target} ${dict} ${folders}\n")
endfunction()
