# Sealing keys and server names compiled into the program. The defaults are this project's
# development keys, whose private halves live under tests/fixtures/keys/; a release build
# names its own public key files and server names here.
set(QUORVIN_BUILTIN_SEALING_KEY "${CMAKE_SOURCE_DIR}/activation/keys/dev-builtin-sealing-public.pem"
    CACHE FILEPATH "RSA-1024 public key (PEM or DER) used when the two server names are equal")
set(QUORVIN_OTHER_SEALING_KEY "${CMAKE_SOURCE_DIR}/activation/keys/dev-other-sealing-public.pem"
    CACHE FILEPATH "RSA-1024 public key (PEM or DER) used when the two server names differ")
set(QUORVIN_CONFIGURED_SERVER_NAME "activation.quorvin.dev"
    CACHE STRING "Server name the build is configured for")
set(QUORVIN_BUILTIN_SERVER_NAME "activation.quorvin.dev"
    CACHE STRING "Server name the built-in sealing key belongs to")

include(${CMAKE_CURRENT_LIST_DIR}/SealingKeyText.cmake)
if(NOT QUORVIN_OPENSSL)
  message(FATAL_ERROR "openssl was not found; configuring reads the sealing keys with it "
                      "(install the openssl package, or set QUORVIN_OPENSSL to the program)")
endif()
option(QUORVIN_REFUSE_DEVELOPMENT_KEYS
       "Stop configuring when a key slot holds one of the development keys (release builds)" OFF)

# Reads a public key file (PEM in any line width, CR LF or LF, or DER) into OUT_VAR as a C
# string literal body of the fixed 270-character PEM layout: the sealing code copies a
# 272-byte slot and cuts the plaintext into 128-byte blocks. OUT_FINGERPRINT gets the
# SHA-256 of the key's DER SubjectPublicKeyInfo.
function(quorvin_read_sealing_key OPTION_NAME OUT_VAR OUT_FINGERPRINT)
  set(_path "${${OPTION_NAME}}")
  quorvin_normalise_sealing_key("${_path}" _pem _fingerprint _error)
  if(_pem STREQUAL "")
    message(FATAL_ERROR "${OPTION_NAME}: ${_path} ${_error}")
  endif()
  # The normalised text must still be the layout the sealing code was written for.
  string(LENGTH "${_pem}" _length)
  set(_b64 "[A-Za-z0-9+/]")
  # 1024-bit modulus: the DER bytes up to the modulus end in 02 81 81 00 and the modulus's
  # first byte has its top bit set; e = 65537 encodes as 02 03 01 00 01 at the very end.
  set(_line1 "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQ[CD]")
  string(REPEAT "${_b64}" 37 _rest1)
  string(REPEAT "${_b64}" 76 _line2)
  string(REPEAT "${_b64}" 57 _rest3)
  set(_layout "^-----BEGIN PUBLIC KEY-----\n${_line1}${_rest1}\n${_line2}\n"
              "${_rest3}[AQgw]IDAQAB\n-----END PUBLIC KEY-----$")
  string(CONCAT _layout ${_layout})
  if(NOT _length EQUAL 270 OR NOT _pem MATCHES "${_layout}")
    message(FATAL_ERROR "${OPTION_NAME}: ${_path} did not give the 270-character key text "
                        "(found ${_length} characters)")
  endif()
  string(REPLACE "\n" "\\n" _pem "${_pem}")
  set(${OUT_VAR} "${_pem}" PARENT_SCOPE)
  set(${OUT_FINGERPRINT} "${_fingerprint}" PARENT_SCOPE)
endfunction()

# Server names become C string literals: keep them to printable ASCII without quotes or
# backslashes so that no escaping is needed.
function(quorvin_check_server_name OPTION_NAME)
  if(NOT "${${OPTION_NAME}}" MATCHES "^[A-Za-z0-9._:-]+$")
    message(FATAL_ERROR "${OPTION_NAME} must be a non-empty name of letters, digits and . _ : - "
                        "(found \"${${OPTION_NAME}}\")")
  endif()
endfunction()

quorvin_read_sealing_key(QUORVIN_BUILTIN_SEALING_KEY QUORVIN_BUILTIN_SEALING_KEY_TEXT _builtin_fingerprint)
quorvin_read_sealing_key(QUORVIN_OTHER_SEALING_KEY QUORVIN_OTHER_SEALING_KEY_TEXT _other_fingerprint)
quorvin_check_server_name(QUORVIN_CONFIGURED_SERVER_NAME)
quorvin_check_server_name(QUORVIN_BUILTIN_SERVER_NAME)

# Say which key will seal and whether it is one whose private half ships with this
# repository: a build with a development key must never pass for a release.
quorvin_development_key_fingerprints("${CMAKE_SOURCE_DIR}" _development_fingerprints)
if(QUORVIN_CONFIGURED_SERVER_NAME STREQUAL QUORVIN_BUILTIN_SERVER_NAME)
  set(_sealing builtin)
  set(_unused other)
  set(_sealing_name built-in)
  set(_unused_name other)
  set(_why "the configured server name equals the built-in one")
else()
  set(_sealing other)
  set(_unused builtin)
  set(_sealing_name other)
  set(_unused_name built-in)
  set(_why "the configured server name differs from the built-in one")
endif()
foreach(_slot builtin other)
  string(TOUPPER "${_slot}" _SLOT)
  if(_${_slot}_fingerprint IN_LIST _development_fingerprints)
    set(_${_slot}_kind "DEVELOPMENT key (its private half is in tests/fixtures/keys; not for release)")
    list(APPEND _development_slots QUORVIN_${_SLOT}_SEALING_KEY)
  else()
    set(_${_slot}_kind "release key")
  endif()
endforeach()
message(STATUS "Sealing key: the ${_sealing_name} key (${_why}), SHA-256 ${_${_sealing}_fingerprint}, "
               "${_${_sealing}_kind}")
message(STATUS "Unused key slot: the ${_unused_name} key, SHA-256 ${_${_unused}_fingerprint}, "
               "${_${_unused}_kind}")
if(QUORVIN_REFUSE_DEVELOPMENT_KEYS AND _development_slots)
  list(JOIN _development_slots " and " _development_slots)
  message(FATAL_ERROR "${_development_slots} would hold a development key, whose private half "
                      "is public in this repository; name a release public key")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${QUORVIN_BUILTIN_SEALING_KEY}" "${QUORVIN_OTHER_SEALING_KEY}")

set(QUORVIN_SEALING_KEYS_SOURCE "${CMAKE_BINARY_DIR}/generated/sealing_keys_configured.cpp")
configure_file("${CMAKE_SOURCE_DIR}/activation/sealing_keys.cpp.in" "${QUORVIN_SEALING_KEYS_SOURCE}"
               @ONLY)
