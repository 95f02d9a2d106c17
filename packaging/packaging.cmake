# How the game is installed and packaged.  On Windows: a .zip of the game
# with its README and licence.  Elsewhere: a Debian package and a .tar.gz,
# laid out as Debian's policy and the file-system hierarchy have it, with the
# game in games/, its manual page compressed in section 6, and its desktop
# entry, icon and AppStream metadata in share/.
#   cmake --build build --target package

include(GNUInstallDirs)

# Installs source compressed as distributions compress manual pages and
# changelogs: at the most, without name or time.  Without gzip, as it is.
function(install_compressed source destination)
    find_program(GZIP gzip)
    if(NOT GZIP)
        install(FILES ${source} DESTINATION ${destination})
        return()
    endif()
    get_filename_component(name ${source} NAME)
    set(directory ${CMAKE_CURRENT_BINARY_DIR}/compressed)
    add_custom_command(OUTPUT ${directory}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${directory}/${name}
        COMMAND ${GZIP} -9nf ${directory}/${name}
        DEPENDS ${source} VERBATIM)
    add_custom_target(compressed_${name} ALL DEPENDS ${directory}/${name}.gz)
    install(FILES ${directory}/${name}.gz DESTINATION ${destination})
endfunction()

if(WIN32)
    install(TARGETS matchsticks RUNTIME DESTINATION .)
    install(FILES README.md LICENSE DESTINATION .)
    set(CPACK_GENERATOR ZIP)
else()
    set(games_directory games)
    install(TARGETS matchsticks RUNTIME DESTINATION ${games_directory})
    if(CMAKE_OBJCOPY AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
        # The compilers' notes of their versions, which Debian's own
        # packaging strips as well.
        install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
            \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${games_directory}/matchsticks COMMAND_ERROR_IS_FATAL ANY)")
    endif()
    install_compressed(${PROJECT_SOURCE_DIR}/dialogue/matchsticks.6 ${CMAKE_INSTALL_MANDIR}/man6)
    # For desktops' menus, which start the game in a terminal window of its
    # own, and for software centres.
    install(FILES packaging/matchsticks.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES packaging/matchsticks.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES packaging/org.example.matchsticks.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    # Debian's copyright file carries the licence, and Debian takes no other.
    install(FILES README.md packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})
    set(CPACK_GENERATOR DEB TGZ)
    # The machine that the game is built for, in Debian's words (amd64,
    # arm64, armhf, i386, ...), from the compiler's GNU triplet, so that a
    # cross build is packaged for its own machine.  It names the packages,
    # so that those of all machines can lie in one folder.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
        OUTPUT_VARIABLE target_triplet OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    find_program(DPKG_ARCHITECTURE dpkg-architecture)
    if(DPKG_ARCHITECTURE AND target_triplet)
        # It warns that the triplet is not the host's compiler's.
        execute_process(COMMAND ${DPKG_ARCHITECTURE} --host-type ${target_triplet} --query DEB_HOST_ARCH
            OUTPUT_VARIABLE debian_architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(debian_architecture)
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture})
    else()
        set(debian_architecture ${CMAKE_SYSTEM_PROCESSOR})
    endif()
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${debian_architecture})
    # The .tar.gz alone gets the licence file, beside the README.
    set(licence_directory ${PROJECT_BINARY_DIR}/licence)
    file(COPY LICENSE DESTINATION ${licence_directory}/${CMAKE_INSTALL_DOCDIR})
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package_by_generator.cmake)
    file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "\
if(CPACK_GENERATOR STREQUAL \"TGZ\")
    set(CPACK_INSTALLED_DIRECTORIES \"${licence_directory};.\")
endif()
")
endif()

set(CPACK_PACKAGE_VENDOR "The matchsticks authors")
set(CPACK_PACKAGE_CONTACT "The matchsticks authors <matchsticks@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "take matchsticks from a pile against the computer")
set(CPACK_PACKAGE_DESCRIPTION "\
A pile of 21 matchsticks lies between you and the computer. You move
first, and on each turn a side takes 1 to 4 matchsticks; the side left to
take the last matchstick loses. The computer finds each of its takes by
searching the whole game tree, and it always wins.
.
The game is played at the terminal, by typing a number for each take.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
