# Where an install puts things, and the Debian package made from it.
#
#   bin/skyhop                           launcher: changes into the assets' folder
#                                        (games/skyhop in the Debian package, as
#                                        Debian keeps its games in /usr/games)
#   lib/skyhop/skyhop                    the program (reads ./assets where it starts)
#   share/skyhop/assets/...              what the game loads
#   share/applications/APP_ID.desktop    menu entry (APP_ID: org.example.skyhop), in
#                                        every language of po/
#   share/metainfo/APP_ID.metainfo.xml   what software centres show, likewise
#   share/icons/hicolor/*/apps/skyhop.png  icon, rendered from the aircraft model
#   share/man/man6/skyhop.6.gz, share/doc/skyhop/  documentation
include(GNUInstallDirs)

set(SKYHOP_LAUNCHER_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Where the launcher goes, under the prefix")
set(SKYHOP_BINDIR ${SKYHOP_LAUNCHER_DIR})
set(SKYHOP_PROGRAMDIR lib/skyhop)
set(SKYHOP_DATADIR ${CMAKE_INSTALL_DATADIR}/skyhop)

configure_file(packaging/skyhop.in ${CMAKE_BINARY_DIR}/launcher/skyhop @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/skyhop DESTINATION ${SKYHOP_BINDIR})
install(TARGETS skyhop RUNTIME DESTINATION ${SKYHOP_PROGRAMDIR})
# A package's program stripped as Debian's dh_strip strips one: the plain
# strip of an install leaves the compilers' .comment and the .note section.
option(SKYHOP_STRIP_AS_DEBIAN "Strip the installed program as dh_strip does, when an install strips" OFF)
if(SKYHOP_STRIP_AS_DEBIAN)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SKYHOP_PROGRAMDIR}/skyhop\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
endif()
install(DIRECTORY assets DESTINATION ${SKYHOP_DATADIR})
if(NOT CMAKE_CROSSCOMPILING)
  # The menu entry and the metainfo: each language of po/ merged into its
  # English template by gettext's msgfmt, the metainfo by the ITS rules of
  # Debian's appstream package: gettext's own older copy, which msgfmt
  # would take where appstream is missing, knows no keywords, and the same
  # sources would make another package.
  find_program(SKYHOP_MSGFMT msgfmt REQUIRED)
  find_file(SKYHOP_METAINFO_ITS metainfo.its PATHS /usr/share/gettext/its NO_DEFAULT_PATH REQUIRED)
  get_filename_component(_its_dir ${SKYHOP_METAINFO_ITS} DIRECTORY)
  get_filename_component(_its_data ${_its_dir} DIRECTORY)
  file(STRINGS po/LINGUAS _languages)
  list(TRANSFORM _languages PREPEND ${PROJECT_SOURCE_DIR}/po/ OUTPUT_VARIABLE _po)
  list(TRANSFORM _po APPEND .po)
  set(_merged ${CMAKE_BINARY_DIR}/packaging)
  set(_entry ${_merged}/${SKYHOP_APP_ID}.desktop)
  set(_metainfo ${_merged}/${SKYHOP_APP_ID}.metainfo.xml)
  add_custom_command(OUTPUT ${_entry} ${_metainfo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_merged}
    COMMAND ${SKYHOP_MSGFMT} --desktop --template=${PROJECT_SOURCE_DIR}/packaging/${SKYHOP_APP_ID}.desktop.in
            -d ${PROJECT_SOURCE_DIR}/po -o ${_entry}
    COMMAND ${CMAKE_COMMAND} -E env GETTEXTDATADIRS=${_its_data} ${SKYHOP_MSGFMT} --xml --template=${PROJECT_SOURCE_DIR}/packaging/${SKYHOP_APP_ID}.metainfo.xml.in
            -d ${PROJECT_SOURCE_DIR}/po -o ${_metainfo}
    DEPENDS packaging/${SKYHOP_APP_ID}.desktop.in packaging/${SKYHOP_APP_ID}.metainfo.xml.in po/LINGUAS ${_po}
    COMMENT "Merging the translations into the menu entry and the metainfo")
  install(FILES ${_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  set(_icons)
  foreach(size 48 128 256)
    set(_icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/skyhop.png)
    add_custom_command(OUTPUT ${_icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND skyhop-icon ${PROJECT_SOURCE_DIR}/assets/models/plane.rmdl ${_icon} ${size}
      DEPENDS skyhop-icon ${PROJECT_SOURCE_DIR}/assets/models/plane.rmdl
      COMMENT "Rendering the ${size}x${size} icon from the aircraft model")
    install(FILES ${_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND _icons ${_icon})
  endforeach()

  # Debian wants its documentation compressed, reproducibly (-n: no name or time).
  find_program(GZIP gzip REQUIRED)
  set(_docs ${CMAKE_BINARY_DIR}/docs)
  add_custom_command(OUTPUT ${_docs}/skyhop.6.gz ${_docs}/changelog.Debian.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_docs}
    COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/skyhop.6 > ${_docs}/skyhop.6.gz
    COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${_docs}/changelog.Debian.gz
    DEPENDS packaging/skyhop.6 packaging/changelog)
  add_custom_target(skyhop_package_files ALL DEPENDS ${_icons} ${_docs}/skyhop.6.gz ${_docs}/changelog.Debian.gz
                    ${_entry} ${_metainfo})
  install(FILES ${_docs}/skyhop.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${_docs}/changelog.Debian.gz packaging/copyright README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# ---- Debian package (cpack -G DEB) --------------------------------------------
set(CPACK_PACKAGE_NAME skyhop)
set(CPACK_PACKAGE_VENDOR "the skyhop developers")
set(CPACK_PACKAGE_CONTACT "skyhop developers <skyhop@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D arcade game with one control")
set(CPACK_PACKAGE_DESCRIPTION "An aircraft holds the middle of the window and falls; each press of the space\n\
bar makes it climb. Two columns of towers scroll past and bob; flying into\n\
one ends the round with an explosion, a camera shake and a game-over text.\n\
It draws with OpenGL 3.3 in three passes (shadow map, lit scene, overlay)\n\
and plays its sounds through the default audio device.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # dependencies: what the program really links
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
include(CPack)
