# Debian package of the installed program (scripts/package runs cpack).
# Besides what cmake --install puts in place, the package carries the
# copyright file and the compressed changelog that Debian asks of every package.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenmire)
set(CPACK_PACKAGE_VENDOR "Quenmire developers")
set(CPACK_PACKAGE_CONTACT "Quenmire developers <quenmire@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypt and decrypt a file in place with the Serpent cipher")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quenmire encrypts and decrypts one file in place with the Serpent cipher\n"
    "under a key that the user types. It comes as a desktop program with a small\n"
    "window (quenmire) and as a command-line program (quenmire-cli) that works on\n"
    "one or more files. Both write the result to a temporary file first and\n"
    "remove the original only once the result is complete, so no step loses\n"
    "the file. The format has no chaining and no integrity check: see the\n"
    "security notes in the manual pages.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt draws a native window in a Wayland session (Debian's desktop default)
# only with its Wayland plugin, which Qt's own libraries do not pull in;
# without it the window falls back to XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian revision makes the version 7.10-1: a package of the program's
# own release, whose changelog is changelog.Debian.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

if(QUENMIRE_PACKAGE_FILES)
  # SOURCE_DATE_EPOCH, when set, fixes the date, so two builds give one changelog.
  string(TIMESTAMP QUENMIRE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(Changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog.Debian.in ${Changelog} @ONLY)
  execute_process(COMMAND gzip -9 -n -f ${Changelog} COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${Changelog}.gz ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
endif()

include(CPack)
