# Runs PROGRAM with ARGS (both "|"-separated) and checks its exit code against EXIT_CODE and
# EXPECTED: a file that its standard output must equal byte for byte, or "~REGEX" that its
# standard error must match; nothing checks neither.
string(REPLACE "|" ";" _command "${PROGRAM}|${ARGS}")
execute_process(COMMAND ${_command} RESULT_VARIABLE _code OUTPUT_VARIABLE _out
                ERROR_VARIABLE _err)
if(NOT "${_code}" STREQUAL "${EXIT_CODE}")
  message(FATAL_ERROR "exit code ${_code}, expected ${EXIT_CODE}; stderr: ${_err}")
endif()
if(EXPECTED MATCHES "^~(.*)")
  if(NOT _err MATCHES "${CMAKE_MATCH_1}")
    message(FATAL_ERROR "stderr does not match ${CMAKE_MATCH_1}:\n${_err}")
  endif()
elseif(EXPECTED)
  file(READ "${EXPECTED}" _want HEX)
  string(HEX "${_out}" _got)
  if(NOT _got STREQUAL _want)
    message(FATAL_ERROR "output differs from ${EXPECTED}:\n${_out}")
  endif()
endif()
