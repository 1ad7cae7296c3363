# Turns a vendor's public key file into the one text form the sealing code copies. openssl
# reads the key (PEM or DER, any line width, CR LF), says what it is and writes its DER;
# CMake only picks the refusal that names what is wrong and cuts the lines.
include_guard(GLOBAL)

find_program(QUORVIN_OPENSSL openssl DOC "openssl, which reads the sealing keys at configure time")
set(_quorvin_wanted "a 1024-bit RSA public key with e = 65537 is wanted")
set(_quorvin_how_public "a public key is wanted (never a private one); write it with: openssl rsa -in private.pem -pubout -out public.pem")

# Runs openssl with ARGN; OUT_VAR gets its output without the final line end, or is empty
# when it fails.
function(_quorvin_openssl OUT_VAR)
  execute_process(COMMAND "${QUORVIN_OPENSSL}" ${ARGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _rc EQUAL 0)
    set(_out "")
  endif()
  set(${OUT_VAR} "${_out}" PARENT_SCOPE)
endfunction()

# Why the public key in PATH (FORM PEM or DER, read by openssl) is not a 1024-bit RSA key
# with e = 65537, in words; empty when it is one.
function(_quorvin_public_key_fault PATH FORM OUT_VAR)
  _quorvin_openssl(_text pkey -pubin -inform ${FORM} -in "${PATH}" -noout -text_pub)
  if(NOT _text MATCHES "^Public-Key: \\(([0-9]+) bit\\)\n")
    set(${OUT_VAR} "is not a DER public key (SubjectPublicKeyInfo); ${_quorvin_wanted}" PARENT_SCOPE)
    return()
  endif()
  set(_bits "${CMAKE_MATCH_1}")
  if(NOT _text MATCHES "\nModulus:" OR NOT _text MATCHES "\nExponent: ([0-9]+) ")
    set(${OUT_VAR} "is not an RSA key; ${_quorvin_wanted}" PARENT_SCOPE)
  elseif(NOT _bits EQUAL 1024)
    set(${OUT_VAR} "is a ${_bits}-bit RSA key; ${_quorvin_wanted}" PARENT_SCOPE)
  elseif(NOT CMAKE_MATCH_1 STREQUAL "65537")
    set(${OUT_VAR} "has the public exponent ${CMAKE_MATCH_1}; ${_quorvin_wanted}" PARENT_SCOPE)
  else()
    set(${OUT_VAR} "" PARENT_SCOPE)
  endif()
endfunction()

# Reads the key file PATH (PEM in any line width, with LF or CR LF line ends, or DER) and
# sets OUT_TEXT to the 270-character form the sealing code copies (BEGIN PUBLIC KEY line,
# Base64 lines of 76, 76 and 64 characters, END line, single line feeds, none at the end)
# and OUT_FINGERPRINT to the SHA-256 of the DER SubjectPublicKeyInfo. When the file is not
# such a key, OUT_TEXT is empty and OUT_ERROR says why in one line.
function(quorvin_normalise_sealing_key PATH OUT_TEXT OUT_FINGERPRINT OUT_ERROR)
  set(${OUT_TEXT} "" PARENT_SCOPE)
  set(${OUT_FINGERPRINT} "" PARENT_SCOPE)
  if(NOT QUORVIN_OPENSSL)
    set(${OUT_ERROR} "cannot be read: no openssl program was found (install openssl)" PARENT_SCOPE)
    return()
  endif()
  if(NOT EXISTS "${PATH}" OR IS_DIRECTORY "${PATH}")
    set(${OUT_ERROR} "no such file" PARENT_SCOPE)
    return()
  endif()
  file(READ "${PATH}" _file_hex HEX)
  # "-----BEGIN " at a byte boundary makes it PEM; anything else is taken as DER.
  string(FIND "${_file_hex}" "2d2d2d2d2d424547494e20" _at)
  math(EXPR _odd "${_at} % 2")
  if(_at GREATER_EQUAL 0 AND _odd EQUAL 0)
    set(_form PEM)
    file(READ "${PATH}" _pem)
    string(REPLACE "\r" "" _pem "${_pem}")
    if(NOT _pem MATCHES "-----BEGIN ([A-Z0-9 ]+)-----(.*)-----END ([A-Z0-9 ]+)-----")
      set(${OUT_ERROR} "has a BEGIN line without its END line; ${_quorvin_wanted}" PARENT_SCOPE)
      return()
    endif()
    set(_label "${CMAKE_MATCH_1}")
    set(_body "${CMAKE_MATCH_2}")
    set(_end_label "${CMAKE_MATCH_3}")
    if(_label MATCHES "PRIVATE[ ]KEY")  # any private-key block: PKCS#8, RSA, EC, encrypted
      set(${OUT_ERROR} "holds a private key (a BEGIN ${_label} block); ${_quorvin_how_public}" PARENT_SCOPE)
      return()
    elseif(_label STREQUAL "RSA PUBLIC KEY")
      set(${OUT_ERROR} "holds a bare RSA PUBLIC KEY; the BEGIN PUBLIC KEY form is wanted: openssl rsa -RSAPublicKey_in -in KEY -pubout -out public.pem" PARENT_SCOPE)
      return()
    elseif(NOT _label STREQUAL "PUBLIC KEY" OR NOT _end_label STREQUAL "PUBLIC KEY")
      set(${OUT_ERROR} "holds a ${_label} block; ${_quorvin_wanted}" PARENT_SCOPE)
      return()
    endif()
    string(REGEX REPLACE "[ \t\n]" "" _body "${_body}")
    if(NOT _body MATCHES "^[A-Za-z0-9+/]+=?=?$")
      set(${OUT_ERROR} "has text that is not Base64 between its BEGIN and END lines" PARENT_SCOPE)
      return()
    endif()
  else()
    set(_form DER)
    # A private key in DER: openssl reads it as one (an empty password, never a prompt).
    execute_process(COMMAND "${QUORVIN_OPENSSL}" pkey -inform DER -in "${PATH}" -noout -passin pass:
                    RESULT_VARIABLE _private_rc OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND "${QUORVIN_OPENSSL}" pkey -pubin -inform DER -in "${PATH}" -noout
                    RESULT_VARIABLE _public_rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT _public_rc EQUAL 0 AND _private_rc EQUAL 0)
      set(${OUT_ERROR} "holds a private key; ${_quorvin_how_public}" PARENT_SCOPE)
      return()
    endif()
  endif()
  _quorvin_public_key_fault("${PATH}" ${_form} _fault)
  if(NOT _fault STREQUAL "")
    set(${OUT_ERROR} "${_fault}" PARENT_SCOPE)
    return()
  endif()
  # The DER through a pipe as Base64 (execute_process keeps no NUL bytes), and its digest.
  execute_process(
    COMMAND "${QUORVIN_OPENSSL}" pkey -pubin -inform ${_form} -in "${PATH}" -outform DER
    COMMAND "${QUORVIN_OPENSSL}" base64 -A
    RESULTS_VARIABLE _rcs OUTPUT_VARIABLE _b64 ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(
    COMMAND "${QUORVIN_OPENSSL}" pkey -pubin -inform ${_form} -in "${PATH}" -outform DER
    COMMAND "${QUORVIN_OPENSSL}" dgst -sha256 -r
    RESULTS_VARIABLE _digest_rcs OUTPUT_VARIABLE _digest ERROR_QUIET)
  string(LENGTH "${_b64}" _length)
  if(NOT _rcs STREQUAL "0;0" OR NOT _digest_rcs STREQUAL "0;0" OR NOT _length EQUAL 216
     OR NOT _digest MATCHES "^([0-9a-f]+) ")
    set(${OUT_ERROR} "could not be read by ${QUORVIN_OPENSSL}; ${_quorvin_wanted}" PARENT_SCOPE)
    return()
  endif()
  set(_fingerprint "${CMAKE_MATCH_1}")
  string(SUBSTRING "${_b64}" 0 76 _l1)
  string(SUBSTRING "${_b64}" 76 76 _l2)
  string(SUBSTRING "${_b64}" 152 -1 _l3)
  set(${OUT_TEXT} "-----BEGIN PUBLIC KEY-----\n${_l1}\n${_l2}\n${_l3}\n-----END PUBLIC KEY-----"
      PARENT_SCOPE)
  set(${OUT_FINGERPRINT} "${_fingerprint}" PARENT_SCOPE)
  set(${OUT_ERROR} "" PARENT_SCOPE)
endfunction()

# Sets OUT_VAR to the fingerprints of the project's development public keys
# (activation/keys/dev-*.pem under ROOT).
function(quorvin_development_key_fingerprints ROOT OUT_VAR)
  file(GLOB _keys "${ROOT}/activation/keys/dev-*.pem")
  set(_fingerprints "")
  foreach(_key IN LISTS _keys)
    quorvin_normalise_sealing_key("${_key}" _text _fingerprint _error)
    if(_fingerprint STREQUAL "")
      message(FATAL_ERROR "${_key}: ${_error}")
    endif()
    list(APPEND _fingerprints ${_fingerprint})
  endforeach()
  set(${OUT_VAR} "${_fingerprints}" PARENT_SCOPE)
endfunction()
