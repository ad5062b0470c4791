# Installation layout and the Debian package (cpack -G DEB).
#
#   cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DQUENDO_TESTS=OFF
#   cmake --build build-pkg -j2 && (cd build-pkg && cpack -G DEB)
#
# gives quendo_<version>_amd64.deb with both programs, the desktop entry, the
# icon, the AppStream file, the manual pages, the user manual and the units of
# the nightly backup.

include(GNUInstallDirs)

set(QUENDO_APP_ID de.vornal.quendo)
set(QUENDO_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH} Build ${PROJECT_VERSION_TWEAK}")
string(TIMESTAMP QUENDO_RELEASE_DATE "%Y-%m-%d" UTC)

install(TARGETS quendo quendo-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Desktop integration.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUENDO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${QUENDO_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${QUENDO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${QUENDO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
set(QUENDO_ICONS ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${QUENDO_APP_ID}.svg DESTINATION ${QUENDO_ICONS}/scalable/apps)
foreach(size 48 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${QUENDO_APP_ID}-${size}.png
          DESTINATION ${QUENDO_ICONS}/${size}x${size}/apps RENAME ${QUENDO_APP_ID}.png)
endforeach()

# The user manual: the program opens its pages from share/quendo/handbuch
# beside its own folder (not from share/doc, which minimal systems leave out).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/doc/handbuch/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quendo/handbuch)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quendo)

# Manual pages: quendo-admin(1) is written by quendo-admin itself from its
# command table, so it always matches `quendo-admin help`.
find_program(QUENDO_GZIP gzip REQUIRED)
set(QUENDO_MAN_DIR ${PROJECT_BINARY_DIR}/man)
configure_file(${PROJECT_SOURCE_DIR}/doc/man/quendo.1.in ${QUENDO_MAN_DIR}/quendo.1 @ONLY)
add_custom_command(
  OUTPUT ${QUENDO_MAN_DIR}/quendo-admin.1.gz ${QUENDO_MAN_DIR}/quendo.1.gz
  COMMAND ${CMAKE_COMMAND} -DADMIN=$<TARGET_FILE:quendo-admin> -DOUT=quendo-admin.1
          -P ${PROJECT_SOURCE_DIR}/cmake/WriteManPage.cmake
  COMMAND ${QUENDO_GZIP} -9nf quendo-admin.1
  COMMAND ${QUENDO_GZIP} -9nkf quendo.1
  DEPENDS quendo-admin ${QUENDO_MAN_DIR}/quendo.1 ${PROJECT_SOURCE_DIR}/cmake/WriteManPage.cmake
  WORKING_DIRECTORY ${QUENDO_MAN_DIR}
  COMMENT "Manual pages quendo(1) and quendo-admin(1)"
  VERBATIM)
add_custom_target(quendo_man ALL DEPENDS ${QUENDO_MAN_DIR}/quendo-admin.1.gz ${QUENDO_MAN_DIR}/quendo.1.gz)
install(FILES ${QUENDO_MAN_DIR}/quendo.1.gz ${QUENDO_MAN_DIR}/quendo-admin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Nightly backup: the units go where the system's units live, the settings
# file (a conffile) names the program folder.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quendo-backup.service ${PROJECT_SOURCE_DIR}/packaging/quendo-backup.timer
        DESTINATION /lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quendo.default DESTINATION /etc/default RENAME quendo)

# The Debian package.
set(CPACK_PACKAGE_NAME quendo)
set(CPACK_PACKAGE_VENDOR "Vornal Software")
set(CPACK_PACKAGE_CONTACT "Vornal Software <support@vornal.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kassenbuch für Mandanten")
set(CPACK_PACKAGE_DESCRIPTION
    "Quendo führt Kassen je Mandant und Geschäftsjahr: Einnahmen und Ausgaben mit\nSteuerschlüsseln, Abschluss in Folgekassen, Listen, Exporte und\nDatensicherungen. quendo-admin richtet Installationen ohne Bildschirm ein.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vornal.invalid/quendo")
# Library packages with their versions come from dpkg-shlibdeps; the rest is
# what the program needs at run time without linking it: the windowing
# plugins, the report font, xdg-open for help pages and previews, adduser for
# the backup user.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-dejavu-core, xdg-utils, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm
    ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
include(CPack)
