# cmake -DPROGRAM=X.exe -DVERSION=1.2.3.4 -DIDENTITY=Name -DORIGINAL=X.exe -DDESCRIPTION=...
#       -P check_resources.cmake
# The embedded manifest names the project version, asks for no elevation (asInvoker),
# declares the program long-path aware (so that the file calls take long paths where the
# system allows them) and has no supportedOS entry: without one, Windows 8, 8.1 and 10 all
# report 6.2, which the version table reads as "windows 10"; with one, Windows 10 would
# report 10.0. The version resource carries the same version in both its numeric and its
# text form, and names the program.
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

# A 16-bit number as the two little-endian bytes in lower-case hex.
function(word_hex_of VALUE OUT_VAR)
  math(EXPR _low "${VALUE} & 255" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR _high "(${VALUE} >> 8) & 255" OUTPUT_FORMAT HEXADECIMAL)
  set(_out "")
  foreach(_byte ${_low} ${_high})
    string(SUBSTRING "${_byte}" 2 -1 _byte)
    string(LENGTH "${_byte}" _n)
    if(_n EQUAL 1)
      set(_byte "0${_byte}")
    endif()
    string(APPEND _out "${_byte}")
  endforeach()
  set(${OUT_VAR} "${_out}" PARENT_SCOPE)
endfunction()

set(_failures "")
foreach(_wanted
    "<assemblyIdentity type=\"win32\" name=\"${IDENTITY}\" version=\"${VERSION}\""
    "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"
    "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>")
  hex_of("${_wanted}" _hex)
  string(FIND "${_bytes}" "${_hex}" _at)
  if(_at LESS 0)
    list(APPEND _failures "the manifest lacks ${_wanted}")
  endif()
endforeach()
hex_of("supportedOS" _supported)
string(FIND "${_bytes}" "${_supported}" _at)
if(_at GREATER_EQUAL 0)
  list(APPEND _failures "the manifest has a supportedOS entry")
endif()
foreach(_pair "FileVersion=${VERSION}" "ProductVersion=${VERSION}" "OriginalFilename=${ORIGINAL}"
              "InternalName=${ORIGINAL}" "FileDescription=${DESCRIPTION}" "ProductName=Quorvin")
  string(FIND "${_pair}" "=" _eq)
  string(SUBSTRING "${_pair}" 0 ${_eq} _name)
  math(EXPR _eq "${_eq} + 1")
  string(SUBSTRING "${_pair}" ${_eq} -1 _value)
  utf16_hex_of("${_name}" _key)
  utf16_hex_of("${_value}" _value_hex)
  # The key, its padding to a 32-bit boundary, the value and its terminator.
  if(NOT _bytes MATCHES "${_key}0000(0000)?${_value_hex}0000")
    list(APPEND _failures "the version resource has no ${_name} \"${_value}\"")
  endif()
endforeach()
# The fixed part: its signature 0xFEEF04BD, the structure version, then the file and the
# product version as MS (major, minor) and LS (patch, tweak) words, each low word first.
string(REPLACE "." ";" _parts "${VERSION}")
list(GET _parts 0 _major)
list(GET _parts 1 _minor)
list(GET _parts 2 _patch)
list(GET _parts 3 _tweak)
foreach(_n major minor patch tweak)
  word_hex_of(${_${_n}} _${_n}_hex)
endforeach()
set(_numbers "${_minor_hex}${_major_hex}${_tweak_hex}${_patch_hex}")
if(NOT _bytes MATCHES "bd04effe00000100${_numbers}${_numbers}")
  list(APPEND _failures "the version resource's fixed part does not hold ${VERSION}")
endif()
if(_failures)
  list(JOIN _failures "; " _failures)
  message(FATAL_ERROR "${PROGRAM}: ${_failures}")
endif()
