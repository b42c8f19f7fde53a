# Plays scenarios one after another in the same fresh data folder, as runs of the application
# after one another (what the first keeps, the second finds). Fails at the first that fails.
#   cmake -DULO=... -DWORK=... "-DSCENARIOS=a.scenario|b.scenario" -P run_in_sequence.cmake
string(REPLACE "|" ";" SCENARIOS "${SCENARIOS}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
set(run 0)
foreach(scenario ${SCENARIOS})
  math(EXPR run "${run} + 1")
  file(MAKE_DIRECTORY "${WORK}/run${run}")
  execute_process(COMMAND "${ULO}" --play "${scenario}" --data-dir "${WORK}/data"
                  WORKING_DIRECTORY "${WORK}/run${run}" RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "run ${run} (${scenario}) failed with exit ${code}:\n${err}")
  endif()
endforeach()
