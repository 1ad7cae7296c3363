# cmake -DPROGRAM=Quorvin.exe -DVERSION=1.2.3.4 -P check_resources.cmake
# The embedded manifest names the project version and has no supportedOS entry: without one,
# Windows 8, 8.1 and 10 all report 6.2, which the version table reads as "windows 10"; with
# one, Windows 10 would report 10.0. The version resource carries the same version.
file(READ "${PROGRAM}" _bytes HEX)

function(hex_of TEXT OUT_VAR)
  string(HEX "${TEXT}" _hex)
  set(${OUT_VAR} "${_hex}" PARENT_SCOPE)
endfunction()

# UTF-16LE as the version resource stores its strings (ASCII only).
function(utf16_hex_of TEXT OUT_VAR)
  string(HEX "${TEXT}" _hex)
  string(REGEX REPLACE "(..)" "\\100" _hex "${_hex}")
  set(${OUT_VAR} "${_hex}" PARENT_SCOPE)
endfunction()

set(_failures "")
hex_of("<assemblyIdentity type=\"win32\" name=\"Quorvin\" version=\"${VERSION}\"" _identity)
string(FIND "${_bytes}" "${_identity}" _at)
if(_at LESS 0)
  list(APPEND _failures "no manifest whose assemblyIdentity has version ${VERSION}")
endif()
hex_of("supportedOS" _supported)
string(FIND "${_bytes}" "${_supported}" _at)
if(_at GREATER_EQUAL 0)
  list(APPEND _failures "the manifest has a supportedOS entry")
endif()
foreach(_name FileVersion ProductVersion)
  utf16_hex_of("${_name}" _key)
  utf16_hex_of("${VERSION}" _value)
  if(NOT _bytes MATCHES "${_key}0000(0000)?${_value}0000")
    list(APPEND _failures "the version resource has no ${_name} ${VERSION}")
  endif()
endforeach()
if(_failures)
  list(JOIN _failures "; " _failures)
  message(FATAL_ERROR "${PROGRAM}: ${_failures}")
endif()
