# Run by CPack after it made the package (CPACK_POST_BUILD_SCRIPTS): the package's SBOM,
# <package>.cdx.json, listing the Debian packages it depends on. CPack names the package in
# its work folder and copies it out afterwards, so the SBOM goes straight to where the
# package will be.
foreach(_package IN LISTS CPACK_PACKAGE_FILES)
  if(_package MATCHES "\\.deb$")
    get_filename_component(_name "${_package}" NAME)
    string(REGEX REPLACE "\\.deb$" ".cdx.json" _name "${_name}")
    set(_sbom "${CPACK_PACKAGE_DIRECTORY}/${_name}")
    execute_process(COMMAND python3 "${CPACK_QUORVIN_SOURCE_DIR}/scripts/release-sbom.py" deb
                            "${_package}" "${_sbom}"
                    RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR "the SBOM of ${_package} could not be written")
    endif()
  endif()
endforeach()
