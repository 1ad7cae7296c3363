# The version has one home, project() in the top CMakeLists.txt: it reaches the version
# resources and the manifests through files configured into the build tree, the release
# zip's name through the same header (scripts/release.sh reads QUORVIN_VERSION_TEXT), and
# QuorvinCli.exe --version through the header too.
configure_file(${PROJECT_SOURCE_DIR}/res/quorvin_version.h.in
               ${PROJECT_BINARY_DIR}/generated/quorvin_version.h @ONLY)
# The templates' comments are notes for developers, not for the programs' resources.
foreach(_manifest quorvin quorvin_cli)
  file(READ ${PROJECT_SOURCE_DIR}/res/${_manifest}.manifest.in _text)
  string(REGEX REPLACE "<!--[^>]*-->\n" "" _text "${_text}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/${_manifest}.manifest CONTENT "${_text}"
       @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/res/${_manifest}.manifest.in)
endforeach()
