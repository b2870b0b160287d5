# Install rules: the program as a game (as Debian's terminal games install: the executable in the
# games directory, the manual in section 6), with its documentation.
include(GNUInstallDirs)

set(ZORKAT_INSTALL_GAMESDIR "games" CACHE STRING
    "Directory for the executable, relative to the install prefix (games: /usr/games, /usr/local/games)")
option(ZORKAT_DEBIAN_LAYOUT "Install as a Debian package wants it: compressed manual, copyright and changelog" OFF)

install(TARGETS zorkat-app RUNTIME DESTINATION ${ZORKAT_INSTALL_GAMESDIR})

# The README as installed: its links lead to the documents beside it (and the licence's file).
if(ZORKAT_DEBIAN_LAYOUT)
  set(zorkat_licence_file copyright)
else()
  set(zorkat_licence_file LICENSE)
endif()
set(zorkat_installed_readme ${PROJECT_BINARY_DIR}/installed/README.md)
add_custom_command(
  OUTPUT ${zorkat_installed_readme}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${zorkat_installed_readme}
          -DLICENCE=${zorkat_licence_file} -P ${PROJECT_SOURCE_DIR}/cmake/InstalledReadme.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/InstalledReadme.cmake
  VERBATIM)
add_custom_target(zorkat_installed_readme ALL DEPENDS ${zorkat_installed_readme})

# performance.md too: a sysop sizing a board for many callers finds the measured figures beside door.md.
set(zorkat_docs ${zorkat_installed_readme} ${PROJECT_SOURCE_DIR}/docs/door.md ${PROJECT_SOURCE_DIR}/docs/terminal.md
                ${PROJECT_SOURCE_DIR}/docs/performance.md)
set(zorkat_manual ${PROJECT_SOURCE_DIR}/docs/man/zorkat-app.6)

# The wrappers are examples to copy and edit, so they go with the documents, but as programs: a
# copy keeps its mode and runs as it is.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/docs/examples/zorkat-door ${PROJECT_SOURCE_DIR}/docs/examples/zorkat-session
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The hosting recipes' configuration: the OpenSSH Match block, the inetd line, the systemd units.
set(zorkat_examples ${PROJECT_SOURCE_DIR}/docs/examples)
install(FILES ${zorkat_examples}/sshd-zorkat.conf ${zorkat_examples}/inetd-zorkat.conf
              ${zorkat_examples}/zorkat-telnet.socket ${zorkat_examples}/zorkat-telnet@.service
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

if(ZORKAT_DEBIAN_LAYOUT)
  # gzip -9n: the best compression and no time stamp or name inside, as Debian's policy asks.
  find_program(ZORKAT_GZIP gzip REQUIRED)
  set(packaged ${PROJECT_BINARY_DIR}/packaged)
  add_custom_command(
    OUTPUT ${packaged}/zorkat-app.6.gz ${packaged}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaged}
    COMMAND ${ZORKAT_GZIP} -9n -c ${zorkat_manual} > ${packaged}/zorkat-app.6.gz
    COMMAND ${ZORKAT_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${packaged}/changelog.gz
    DEPENDS ${zorkat_manual} ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
    VERBATIM)
  add_custom_target(zorkat_packaged_files ALL DEPENDS ${packaged}/zorkat-app.6.gz ${packaged}/changelog.gz)
  install(FILES ${packaged}/zorkat-app.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  # The licence lives in the copyright file; a second copy would be a stray licence file.
  install(FILES ${zorkat_docs} ${packaged}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${zorkat_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${zorkat_docs} ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
