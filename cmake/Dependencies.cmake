# jsoncpp and mbed TLS 2.x: Debian's -dev packages natively, the cross-built static
# libraries of scripts/build-windows-deps.sh (QUORVIN_WINDEPS_PREFIX) for Windows. The
# reader-only build asks for jsoncpp alone (its OpenSSL is found where it is used).
if(WIN32)
  set(QUORVIN_WINDEPS_PREFIX "${CMAKE_SOURCE_DIR}/build/windeps/prefix" CACHE PATH
      "Prefix holding the cross-built jsoncpp and mbed TLS")
  list(APPEND CMAKE_FIND_ROOT_PATH "${QUORVIN_WINDEPS_PREFIX}")
  set(_quorvin_hint "${QUORVIN_WINDEPS_PREFIX}")
  set(_quorvin_lib_names_json libjsoncpp.a)
  set(_quorvin_lib_suffix .a)
else()
  set(_quorvin_hint "")
  set(_quorvin_lib_names_json jsoncpp)
endif()

find_path(QUORVIN_JSONCPP_INCLUDE json/json.h HINTS ${_quorvin_hint} PATH_SUFFIXES include include/jsoncpp REQUIRED)
find_library(QUORVIN_JSONCPP_LIB NAMES ${_quorvin_lib_names_json} HINTS ${_quorvin_hint} PATH_SUFFIXES lib REQUIRED)
add_library(quorvin::jsoncpp INTERFACE IMPORTED)
target_include_directories(quorvin::jsoncpp INTERFACE ${QUORVIN_JSONCPP_INCLUDE})
target_link_libraries(quorvin::jsoncpp INTERFACE ${QUORVIN_JSONCPP_LIB})
if(QUORVIN_READER_ONLY)
  return()
endif()

find_path(QUORVIN_MBEDTLS_INCLUDE mbedtls/rsa.h HINTS ${_quorvin_hint} PATH_SUFFIXES include REQUIRED)
# Only the crypto library: the sealing and the reader use pk, rsa, ctr_drbg and entropy,
# nothing of TLS or X.509.
if(WIN32)
  find_library(QUORVIN_mbedcrypto_LIB NAMES libmbedcrypto.a HINTS ${_quorvin_hint} PATH_SUFFIXES lib REQUIRED)
else()
  find_library(QUORVIN_mbedcrypto_LIB NAMES mbedcrypto REQUIRED)
endif()

file(STRINGS "${QUORVIN_MBEDTLS_INCLUDE}/mbedtls/version.h" _quorvin_mbed_version REGEX "#define MBEDTLS_VERSION_MAJOR")
if(NOT _quorvin_mbed_version MATCHES "MBEDTLS_VERSION_MAJOR +2")
  message(FATAL_ERROR "mbed TLS 2.x is required (found: ${_quorvin_mbed_version})")
endif()

add_library(quorvin::mbedtls INTERFACE IMPORTED)
target_include_directories(quorvin::mbedtls INTERFACE ${QUORVIN_MBEDTLS_INCLUDE})
target_link_libraries(quorvin::mbedtls INTERFACE ${QUORVIN_mbedcrypto_LIB})
if(WIN32)
  # The cross-built library holds only the modules its own configuration names
  # (scripts/build-windows-deps.sh); the programs compile against the same one (C and C++
  # only: the resource compiler's shell would take the angle brackets for redirections).
  target_compile_definitions(quorvin::mbedtls INTERFACE
    "$<$<COMPILE_LANGUAGE:C,CXX>:MBEDTLS_CONFIG_FILE=<mbedtls/quorvin-config.h$<ANGLE-R>>")
  # mbed TLS's entropy code calls CryptGenRandom / BCrypt.
  target_link_libraries(quorvin::mbedtls INTERFACE bcrypt advapi32)
endif()

# GoogleTest: Debian's libgtest-dev natively; for Windows, the source Debian ships.
if(WIN32)
  set(QUORVIN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QUORVIN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
