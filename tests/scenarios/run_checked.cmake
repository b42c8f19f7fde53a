# Runs a scenario that must fail, and checks the exit code and the message it prints.
#   cmake -DULO=... -DSCENARIO=... -DEXIT=1 -DMESSAGE=... -P run_checked.cmake
execute_process(COMMAND "${ULO}" --play "${SCENARIO}" RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT code EQUAL EXIT)
  message(FATAL_ERROR "exit ${code}, expected ${EXIT}; it said:\n${err}")
endif()
string(FIND "${err}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the message lacks \"${MESSAGE}\"; it said:\n${err}")
endif()
