# Installing the trevlin program where a freedesktop session expects it, and a Debian package.
#   cmake --install build/dev --prefix /usr/local
#   (cd build/dev && cpack)            → build/dev/trevlin_<version>_<arch>.deb
include(GNUInstallDirs)

# The HTTPS module, loaded by the program on its first update check or report.
install(TARGETS trevlin-https LIBRARY DESTINATION ${TREVLIN_MODULE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/trevlin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The application icon in the hicolor theme, at the sizes desktops and trays ask for.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/trevlin)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "trevlin")
set(CPACK_PACKAGE_VENDOR "Trevlin")
set(CPACK_PACKAGE_CONTACT "Trevlin maintainers <trevlin@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keyboard-first window switcher for X11 desktops")
set(CPACK_PACKAGE_DESCRIPTION
    "Hold Alt and tap Tab to walk your windows in most-recently-used order, type to fuzzy-search by app and title, release to switch, even to a minimized window or one on another workspace.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "x11")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.invalid/trevlin")
# The shared libraries the program links (Qt 6, xcb, ICU) become the package's dependencies.
find_program(TREVLIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TREVLIN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6, libqt6gui6, libqt6network6, libqt6core6, libxcb1, libxkbcommon-x11-0, libicu72")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)
