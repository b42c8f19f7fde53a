# ulo_add_test(NAME name SOURCES ... LIBS ... [LABEL unit|scene|e2e])
# One GoogleTest executable; its cases are discovered when the tests run.
include(GoogleTest)
function(ulo_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main ulo_warnings)
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${T_LABEL}
                       DISCOVERY_TIMEOUT 60)
endfunction()

# ulo_add_fuzz_target(NAME name SOURCES ... LIBS ... CORPUS dir)
# With clang: a libFuzzer binary. Otherwise: a plain program that runs the files given to it.
# Either way a quick replay of the corpus runs with the unit tests. With ULO_FUZZ (the fuzz preset)
# the binary lands in fuzz/ of the build folder and the test labelled "fuzz" fuzzes it for
# ULO_FUZZ_SECONDS, growing fuzz/corpus/<name> from the checked-in corpus; crashes go to fuzz/artifacts.
set(ULO_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs in the fuzz tests")
if(ULO_FUZZ)
  add_custom_target(ulo_fuzz_targets) # every fuzz target: what the fuzz preset builds
endif()
function(ulo_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    set(replay_args -runs=0 ${F_CORPUS})
  else()
    add_executable(${F_NAME} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
    set(replay_args ${F_CORPUS})
  endif()
  if(F_INCLUDES)
    target_include_directories(${F_NAME} PRIVATE ${F_INCLUDES})
  endif()
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} ulo_warnings)
  add_test(NAME ${F_NAME}_corpus COMMAND ${F_NAME} ${replay_args})
  set_tests_properties(${F_NAME}_corpus PROPERTIES LABELS unit TIMEOUT 60)
  if(ULO_FUZZ)
    set(fuzz_dir "${CMAKE_BINARY_DIR}/fuzz")
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${fuzz_dir}")
    file(MAKE_DIRECTORY "${fuzz_dir}/corpus/${F_NAME}" "${fuzz_dir}/artifacts")
    add_test(NAME ${F_NAME}_fuzz
             COMMAND ${F_NAME} -max_total_time=${ULO_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                     -print_final_stats=1 -artifact_prefix=${fuzz_dir}/artifacts/${F_NAME}-
                     ${fuzz_dir}/corpus/${F_NAME} ${F_CORPUS})
    math(EXPR limit "${ULO_FUZZ_SECONDS} * 4 + 60")
    set_tests_properties(${F_NAME}_fuzz PROPERTIES LABELS fuzz TIMEOUT ${limit})
    add_dependencies(ulo_fuzz_targets ${F_NAME})
  endif()
endfunction()
