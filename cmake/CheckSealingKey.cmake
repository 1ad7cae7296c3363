# cmake -DKEY=FILE -P cmake/CheckSealingKey.cmake
# Prints one line on stdout: the key's SHA-256 fingerprint and "development" or "release",
# or "error: ..." (and fails) when FILE is not a key the build accepts. The release command
# asks this before it builds anything.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/SealingKeyText.cmake)
quorvin_normalise_sealing_key("${KEY}" _text _fingerprint _error)
if(_text STREQUAL "")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "error: ${KEY} ${_error}")
  message(FATAL_ERROR "${KEY} ${_error}")
endif()
get_filename_component(_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
quorvin_development_key_fingerprints("${_root}" _development)
if(_fingerprint IN_LIST _development)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${_fingerprint} development")
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${_fingerprint} release")
endif()
