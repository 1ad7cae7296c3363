# jsoncpp and mbed TLS: Debian's -dev packages natively (mbed TLS 2.28 on Debian 12), the
# cross-built static libraries of scripts/build-windows-deps.sh (QUORVIN_WINDEPS_PREFIX, mbed
# TLS 3.6) for Windows. The code built both ways calls only what both versions offer with the
# same signatures; what differs lives in Windows-only code. The reader-only build asks for
# jsoncpp alone (its OpenSSL is found where it is used).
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

# The version: in build_info.h from 3.0 on, in version.h before. The released programs need
# the maintained 3.6 branch; natively 2.28 or 3.6 will do.
set(_quorvin_mbed_version_header "${QUORVIN_MBEDTLS_INCLUDE}/mbedtls/build_info.h")
if(NOT EXISTS "${_quorvin_mbed_version_header}")
  set(_quorvin_mbed_version_header "${QUORVIN_MBEDTLS_INCLUDE}/mbedtls/version.h")
endif()
file(STRINGS "${_quorvin_mbed_version_header}" _quorvin_mbed_version
     REGEX "#define MBEDTLS_VERSION_STRING ")
string(REGEX REPLACE ".*\"([0-9.]+)\".*" "\\1" _quorvin_mbed_version "${_quorvin_mbed_version}")
if(WIN32)
  set(_quorvin_mbed_wanted "^3\\.6\\.")
else()
  set(_quorvin_mbed_wanted "^(2\\.28|3\\.6)\\.")
endif()
if(NOT _quorvin_mbed_version MATCHES "${_quorvin_mbed_wanted}")
  message(FATAL_ERROR "mbed TLS ${_quorvin_mbed_version} in ${QUORVIN_MBEDTLS_INCLUDE}: "
          "the Windows build needs 3.6 (scripts/build-windows-deps.sh), the native one 2.28 or 3.6")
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
