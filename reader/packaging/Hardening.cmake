# Debian's hardening flags for the packaged reader, as dpkg-buildflags gives them with every
# hardening feature on: stack protector, fortified calls (with -O2), format checks, full
# RELRO with immediate binding. A server tool that parses uploads is built this way.
find_program(QUORVIN_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
foreach(_kind CPPFLAGS CXXFLAGS CFLAGS LDFLAGS)
  # From the source root, so that its -ffile-prefix-map maps the sources to ".".
  execute_process(COMMAND ${QUORVIN_DPKG_BUILDFLAGS} --get ${_kind}
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE _flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(_flags UNIX_COMMAND "${_flags}")
  if(_kind STREQUAL "LDFLAGS")
    add_link_options(${_flags})
  elseif(_kind STREQUAL "CXXFLAGS")
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${_flags}>")
  elseif(_kind STREQUAL "CFLAGS")
    add_compile_options("$<$<COMPILE_LANGUAGE:C>:${_flags}>")
  else()
    add_compile_options(${_flags})
  endif()
  message(STATUS "Hardening ${_kind}: ${_flags}")
endforeach()
unset(ENV{DEB_BUILD_MAINT_OPTIONS})

# Position-independent executables, asked for explicitly rather than left to the
# compiler's default.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
