# Plays a scenario twice in the same fresh data folder: the debug logs (less the line that stamps
# the wall-clock start) and the pictures must be the same bytes.
#   cmake -DULO=... -DSCENARIO=... -DWORK=... -DPICTURE=name.png -P run_twice.cmake
foreach(run 1 2)
  file(REMOVE_RECURSE "${WORK}/data" "${WORK}/run${run}")
  file(MAKE_DIRECTORY "${WORK}/data" "${WORK}/run${run}")
  execute_process(COMMAND "${ULO}" --play "${SCENARIO}" --data-dir "${WORK}/data"
                  WORKING_DIRECTORY "${WORK}/run${run}" RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "run ${run} of ${SCENARIO} failed with exit ${code}")
  endif()
  file(STRINGS "${WORK}/data/debug.log" lines)
  list(FILTER lines EXCLUDE REGEX " run started ")
  string(JOIN "\n" log${run} ${lines})
endforeach()
if(NOT log1 STREQUAL log2)
  file(WRITE "${WORK}/log1.txt" "${log1}")
  file(WRITE "${WORK}/log2.txt" "${log2}")
  message(FATAL_ERROR "the two runs logged differently: compare ${WORK}/log1.txt and ${WORK}/log2.txt")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/run1/${PICTURE}" "${WORK}/run2/${PICTURE}"
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the two runs drew ${PICTURE} differently (${WORK}/run1, ${WORK}/run2)")
endif()
