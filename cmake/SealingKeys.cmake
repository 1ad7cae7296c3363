# Sealing keys and server names compiled into the program. The defaults are this project's
# development keys, whose private halves live under tests/fixtures/keys/; a release build
# names its own public key files and server names here.
set(QUORVIN_BUILTIN_SEALING_KEY "${CMAKE_SOURCE_DIR}/activation/keys/dev-builtin-sealing-public.pem"
    CACHE FILEPATH "PEM public key used when the two server names are equal")
set(QUORVIN_OTHER_SEALING_KEY "${CMAKE_SOURCE_DIR}/activation/keys/dev-other-sealing-public.pem"
    CACHE FILEPATH "PEM public key used when the two server names differ")
set(QUORVIN_CONFIGURED_SERVER_NAME "activation.quorvin.dev"
    CACHE STRING "Server name the build is configured for")
set(QUORVIN_BUILTIN_SERVER_NAME "activation.quorvin.dev"
    CACHE STRING "Server name the built-in sealing key belongs to")

# Reads a public key file into OUT_VAR as a C string literal body, after checking that it is
# a 1024-bit RSA SubjectPublicKeyInfo (e = 65537) in the fixed 270-character PEM layout: the
# sealing code copies a 272-byte slot and cuts the plaintext into 128-byte blocks.
function(quorvin_read_sealing_key OPTION_NAME OUT_VAR)
  set(_path "${${OPTION_NAME}}")
  set(_how "Produce it with:\n"
      "  openssl genrsa -out private.pem 1024\n"
      "  b=$(openssl rsa -in private.pem -pubout | grep -v -- ----- | tr -d '\\n')\n"
      "  printf -- '-----BEGIN PUBLIC KEY-----\\n%s\\n%s\\n%s\\n-----END PUBLIC KEY-----' "
      "\"\${b:0:76}\" \"\${b:76:76}\" \"\${b:152:64}\" > public.pem")
  string(CONCAT _how ${_how})
  if(NOT EXISTS "${_path}" OR IS_DIRECTORY "${_path}")
    message(FATAL_ERROR "${OPTION_NAME}: no such file: ${_path}")
  endif()
  file(READ "${_path}" _pem)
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
    message(FATAL_ERROR
      "${OPTION_NAME}: ${_path} is not a 1024-bit RSA public key (e = 65537) in the required "
      "form: exactly 270 characters, a BEGIN PUBLIC KEY line, Base64 lines of 76, 76 and 64 "
      "characters and an END PUBLIC KEY line, joined by single line feeds, with no line feed "
      "after the last (found ${_length} characters).\n${_how}")
  endif()
  string(REPLACE "\n" "\\n" _pem "${_pem}")
  set(${OUT_VAR} "${_pem}" PARENT_SCOPE)
endfunction()

# Server names become C string literals: keep them to printable ASCII without quotes or
# backslashes so that no escaping is needed.
function(quorvin_check_server_name OPTION_NAME)
  if(NOT "${${OPTION_NAME}}" MATCHES "^[A-Za-z0-9._:-]+$")
    message(FATAL_ERROR "${OPTION_NAME} must be a non-empty name of letters, digits and . _ : - "
                        "(found \"${${OPTION_NAME}}\")")
  endif()
endfunction()

quorvin_read_sealing_key(QUORVIN_BUILTIN_SEALING_KEY QUORVIN_BUILTIN_SEALING_KEY_TEXT)
quorvin_read_sealing_key(QUORVIN_OTHER_SEALING_KEY QUORVIN_OTHER_SEALING_KEY_TEXT)
quorvin_check_server_name(QUORVIN_CONFIGURED_SERVER_NAME)
quorvin_check_server_name(QUORVIN_BUILTIN_SERVER_NAME)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${QUORVIN_BUILTIN_SEALING_KEY}" "${QUORVIN_OTHER_SEALING_KEY}")

set(QUORVIN_SEALING_KEYS_SOURCE "${CMAKE_BINARY_DIR}/generated/sealing_keys_configured.cpp")
configure_file("${CMAKE_SOURCE_DIR}/activation/sealing_keys.cpp.in" "${QUORVIN_SEALING_KEYS_SOURCE}"
               @ONLY)
