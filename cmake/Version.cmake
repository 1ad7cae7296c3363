# The version has one home, project() in the top CMakeLists.txt: it reaches the version
# resource and the manifest through files configured into the build tree, and the release
# zip's name through the same header (scripts/release.sh reads QUORVIN_VERSION_TEXT).
configure_file(${PROJECT_SOURCE_DIR}/res/quorvin_version.h.in
               ${PROJECT_BINARY_DIR}/generated/quorvin_version.h @ONLY)
# The template's comments are notes for developers, not for the program's resources.
file(READ ${PROJECT_SOURCE_DIR}/res/quorvin.manifest.in _quorvin_manifest)
string(REGEX REPLACE "<!--[^>]*-->\n" "" _quorvin_manifest "${_quorvin_manifest}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/quorvin.manifest CONTENT "${_quorvin_manifest}"
     @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/quorvin.manifest.in)
