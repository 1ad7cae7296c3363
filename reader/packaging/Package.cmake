# What the reader installs, and its Debian package (CPack's DEB generator): the program, its
# manual page (gzipped, as Debian keeps them) and the file format description.
# `cmake --install build/reader --prefix /usr` puts the same files in the same places.
include(GNUInstallDirs)
set(_here ${CMAKE_SOURCE_DIR}/reader)
# The version in its header is the project's.
configure_file(${_here}/packaging/quorvin-open.1.in ${CMAKE_BINARY_DIR}/quorvin-open.1 @ONLY)
set(_manual ${CMAKE_BINARY_DIR}/quorvin-open.1.gz)
# -n: no name or time stamp in the archive, so that two builds give the same bytes.
add_custom_command(OUTPUT ${_manual}
                   COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/quorvin-open.1 > ${_manual}
                   DEPENDS ${CMAKE_BINARY_DIR}/quorvin-open.1 VERBATIM)
# Debian's changelog, gzipped as the manual page is; the copyright file as it stands.
configure_file(${_here}/packaging/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
set(_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${_changelog}
                   COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/changelog > ${_changelog}
                   DEPENDS ${CMAKE_BINARY_DIR}/changelog VERBATIM)
add_custom_target(quorvin-open-manual ALL DEPENDS ${_manual} ${_changelog})

install(TARGETS quorvin-open RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The format and the reader's own page, and what the sealing protects: the three link only
# to each other, so they read as they do in the source tree.
install(FILES ${CMAKE_SOURCE_DIR}/docs/format.md ${CMAKE_SOURCE_DIR}/docs/reader.md
              ${CMAKE_SOURCE_DIR}/docs/security.md
              ${_here}/packaging/copyright ${_changelog}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvin-open)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvin-open)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reads, checks and compares Quorvin activation information files")
# The extended description, under the summary line.
# Lines of at most 80 characters with the blank Debian puts before each.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "quorvin-open opens the sealed activation information files that Quorvin\n"
       "writes on Windows machines, with the private half of the sealing key, and\n"
       "prints, checks or compares the documents inside. --json handles many files\n"
       "at once on every core. The key may be a file or stay on a PKCS#11 token; the\n"
       "reader confines itself (seccomp, Landlock) before it parses an upload.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvin developers <developers@quorvin.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Depends come from the libraries the binary links (dpkg-shlibdeps), never by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# quorvin-open_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Its SBOM beside it, quorvin-open_<version>_<architecture>.cdx.json.
set(CPACK_QUORVIN_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_POST_BUILD_SCRIPTS ${_here}/packaging/PackageSbom.cmake)
include(CPack)
