# What the reader installs, and a Debian package of this machine's release (CPack's DEB
# generator): the program, its manual page (gzipped, as Debian keeps them), the format's
# description and the example reader. `cmake --install build/reader --prefix /usr` puts the
# same files in the same places; debian/ (dpkg-buildpackage) installs them with this too.
include(GNUInstallDirs)
set(_here ${CMAKE_SOURCE_DIR}/reader)
# The version in its header is the project's.
configure_file(${_here}/packaging/quorvin-open.1.in ${CMAKE_BINARY_DIR}/quorvin-open.1 @ONLY)
set(_manual ${CMAKE_BINARY_DIR}/quorvin-open.1.gz)
# -n: no name or time stamp in the archive, so that two builds give the same bytes.
add_custom_command(OUTPUT ${_manual}
                   COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/quorvin-open.1 > ${_manual}
                   DEPENDS ${CMAKE_BINARY_DIR}/quorvin-open.1 VERBATIM)
# Debian's changelog, gzipped as the manual page is; the copyright file as it stands. Both
# are the source package's (debian/); this package carries the upstream version alone, so
# the first entry's Debian revision goes, and that entry must be this version's.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/debian/changelog ${CMAKE_SOURCE_DIR}/debian/control)
file(READ ${CMAKE_SOURCE_DIR}/debian/changelog _changelog_text)
string(REGEX MATCH "^quorvin-open \\(([^)]*)\\)" _first_entry "${_changelog_text}")
string(REPLACE "." "[.]" _version_pattern "${PROJECT_VERSION}")
if(NOT CMAKE_MATCH_1 MATCHES "^${_version_pattern}-[^-]+$")
  message(FATAL_ERROR "debian/changelog's first entry is version \"${CMAKE_MATCH_1}\", "
                      "not ${PROJECT_VERSION}-REVISION: add an entry for this version")
endif()
string(REGEX REPLACE "^quorvin-open \\([^)]*\\)" "quorvin-open (${PROJECT_VERSION})"
       _changelog_text "${_changelog_text}")
# Written only when it changes, so that the gzipped copy is not made again at every configure.
set(_changelog_plain ${CMAKE_BINARY_DIR}/changelog)
if(EXISTS ${_changelog_plain})
  file(READ ${_changelog_plain} _written)
endif()
if(NOT _written STREQUAL _changelog_text)
  file(WRITE ${_changelog_plain} "${_changelog_text}")
endif()
set(_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${_changelog}
                   COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/changelog > ${_changelog}
                   DEPENDS ${CMAKE_BINARY_DIR}/changelog VERBATIM)
add_custom_target(quorvin-open-manual ALL DEPENDS ${_manual} ${_changelog})

install(TARGETS quorvin-open RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The format and the reader's own page, and what the sealing protects: the three link only
# to each other, so they read as they do in the source tree. NOTICE goes wherever the
# Apache licence's work goes.
install(FILES ${CMAKE_SOURCE_DIR}/docs/format.md ${CMAKE_SOURCE_DIR}/docs/reader.md
              ${CMAKE_SOURCE_DIR}/docs/security.md
              ${CMAKE_SOURCE_DIR}/debian/copyright ${CMAKE_SOURCE_DIR}/NOTICE ${_changelog}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvin-open)
# The example reader that format.md names, as Debian keeps examples.
install(PROGRAMS ${_here}/examples/open_sealed.py
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvin-open/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvin-open)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
# The summary, description, maintainer and section are the source package's.
file(READ ${CMAKE_SOURCE_DIR}/debian/control _control)
string(REGEX MATCH "\nMaintainer: ([^\n]*)" _ "${_control}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CMAKE_MATCH_1}")
string(REGEX MATCH "\nSection: ([^\n]*)" _ "${_control}")
set(CPACK_DEBIAN_PACKAGE_SECTION "${CMAKE_MATCH_1}")
# The description: its first line, then the lines that begin with a blank, without it.
string(REGEX MATCH "\nDescription: ([^\n]*)\n((( [^\n]*)(\n|$))*)" _ "${_control}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) " "\\1" _description "${CMAKE_MATCH_2}")
string(STRIP "${_description}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
# Depends come from the libraries the binary links (dpkg-shlibdeps), never by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# quorvin-open_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Its SBOM beside it, quorvin-open_<version>_<architecture>.cdx.json.
set(CPACK_QUORVIN_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_POST_BUILD_SCRIPTS ${_here}/packaging/PackageSbom.cmake)
include(CPack)
