# Runs PROGRAM with ARGS (both "|"-separated) and checks its exit code against EXIT_CODE and,
# when EXPECTED names a file, its standard output against that file byte for byte.
string(REPLACE "|" ";" _command "${PROGRAM}|${ARGS}")
execute_process(COMMAND ${_command} RESULT_VARIABLE _code OUTPUT_VARIABLE _out
                ERROR_VARIABLE _err)
if(NOT "${_code}" STREQUAL "${EXIT_CODE}")
  message(FATAL_ERROR "exit code ${_code}, expected ${EXIT_CODE}; stderr: ${_err}")
endif()
if(EXPECTED)
  file(READ "${EXPECTED}" _want HEX)
  string(HEX "${_out}" _got)
  if(NOT _got STREQUAL _want)
    message(FATAL_ERROR "output differs from ${EXPECTED}:\n${_out}")
  endif()
endif()
