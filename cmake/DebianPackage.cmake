# The Debian package, built by CPack from the install rules (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorkat-app)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the zorkat-app authors")
set(CPACK_PACKAGE_CONTACT "the zorkat-app authors <zorkat-app@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "application-form generator of the art group ZORKAT")
set(CPACK_PACKAGE_DESCRIPTION
    "A full-screen program in the style of the PC bulletin-board scene: a candidate
picks the kinds of application to send to the art group ZORKAT (ANSi, VGA or
RiP artist, music composer, courier, distribution site), types the answers
into code page 437 form pictures, reviews and corrects them, and gets one text
file per kind to send to the group.

It runs in any terminal of at least 80 x 25 and as a door of Linux BBS
software, in a pseudo-terminal or through plain pipes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # dpkg-shlibdeps works out the library dependencies
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
