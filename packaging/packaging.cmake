# How the game is installed and packaged.  On Windows: a .zip of the game
# with its README and licence.  Elsewhere: a Debian package, a .tar.gz and an
# RPM package, laid out as Debian's policy and the file-system hierarchy
# have it, with the game in games/ (bin/ in the .rpm), its manual page
# compressed in section 6, and its desktop entry, icon and AppStream
# metadata in share/.
#   cmake --build build --target package

include(GNUInstallDirs)

# The game linked static for the .tar.gz and the .rpm, matchsticks_static,
# where the toolchain can link it so.
include(packaging/static_game.cmake)

# The files that name the project's home (packaging/home.cmake): the
# AppStream metadata, named after its ID, the copyright file's contact and
# source, and the changelog's entries, whose trailers name the maintainer
# as @matchsticks_maintainer@, filled in there alone, so that the items
# reach the packages word for word.
set(home_configured ${PROJECT_BINARY_DIR}/home)
set(metainfo ${home_configured}/${matchsticks_appstream_id}.metainfo.xml)
configure_file(packaging/matchsticks.metainfo.xml.in ${metainfo} @ONLY)
configure_file(packaging/copyright ${home_configured}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
file(READ ${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
string(REGEX REPLACE "(^|\n) -- @matchsticks_maintainer@  " "\\1 -- ${matchsticks_maintainer}  " changelog "${changelog}")
file(WRITE ${PROJECT_BINARY_DIR}/changelog.new "${changelog}")
configure_file(${PROJECT_BINARY_DIR}/changelog.new ${home_configured}/changelog COPYONLY)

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
    # install_game(target destination [install option...]): the game built
    # by target, installed as destination/matchsticks.
    function(install_game target destination)
        install(TARGETS ${target} RUNTIME DESTINATION ${destination} ${ARGN})
        if(CMAKE_OBJCOPY AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
            # The compilers' notes of their versions, which Debian's own
            # packaging strips as well.
            install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/matchsticks COMMAND_ERROR_IS_FATAL ANY)"
                ${ARGN})
        endif()
    endfunction()

    # Each package's own files are a component named after it; the files
    # of every package are in none.  cmake --install installs the .deb's:
    # the game as built, linked with the system's C library.  The .tar.gz
    # and the .rpm hold the game linked static, where the toolchain can
    # link it so, with the licence as each of them has it.
    if(TARGET matchsticks_static)
        set(portable_game matchsticks_static)
    else()
        set(portable_game matchsticks)
    endif()
    install_game(matchsticks games COMPONENT deb)
    install_game(${portable_game} games COMPONENT tgz EXCLUDE_FROM_ALL)
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tgz EXCLUDE_FROM_ALL)
    # Fedora and openSUSE put games in bin/, and the licence where
    # %license puts it.
    install_game(${portable_game} ${CMAKE_INSTALL_BINDIR} COMPONENT rpm EXCLUDE_FROM_ALL)
    set(rpm_licence_directory ${CMAKE_INSTALL_DATADIR}/licenses/${PROJECT_NAME})
    install(FILES LICENSE DESTINATION ${rpm_licence_directory} COMPONENT rpm EXCLUDE_FROM_ALL)

    install_compressed(${PROJECT_SOURCE_DIR}/dialogue/matchsticks.6 ${CMAKE_INSTALL_MANDIR}/man6)
    # For desktops' menus, which start the game in a terminal window of its
    # own, and for software centres.
    install(FILES packaging/matchsticks.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES packaging/matchsticks.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    # Debian's copyright file carries the licence, and Debian takes no other.
    install(FILES README.md ${home_configured}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install_compressed(${home_configured}/changelog ${CMAKE_INSTALL_DOCDIR})

    set(CPACK_GENERATOR DEB TGZ)
    find_program(RPMBUILD rpmbuild)
    if(RPMBUILD)
        list(APPEND CPACK_GENERATOR RPM)
    else()
        message(STATUS "No .rpm among the packages: making it needs rpmbuild (Debian: rpm).")
    endif()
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
    # The same machine in RPM's words, from the triplet's processor:
    # x86_64, aarch64, armv7hl for ARM with hardware floating point, i686.
    string(REGEX MATCH "^[^-]+" rpm_architecture "${target_triplet}")
    if(target_triplet MATCHES "^arm.*-gnueabihf$")
        set(rpm_architecture armv7hl)
    elseif(rpm_architecture MATCHES "^i[3-6]86$")
        set(rpm_architecture i686)
    endif()
    if(rpm_architecture)
        set(CPACK_RPM_PACKAGE_ARCHITECTURE ${rpm_architecture})
    endif()

    # Which components each generator packages: the .deb all that cmake
    # --install installs, the others the common files and their own.
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package_by_generator.cmake)
    file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "\
if(CPACK_GENERATOR STREQUAL \"TGZ\" OR CPACK_GENERATOR STREQUAL \"RPM\")
    string(TOLOWER \${CPACK_GENERATOR} component)
    set(CPACK_INSTALL_CMAKE_PROJECTS
        \"${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/;${PROJECT_BINARY_DIR};${PROJECT_NAME};\${component};/\")
endif()
")
endif()

set(CPACK_PACKAGE_VENDOR "The matchsticks authors")
set(CPACK_PACKAGE_CONTACT "${matchsticks_maintainer}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${matchsticks_homepage}")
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
# Each archive's members in one order, with one owner, mode and time.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/reproducible_archives.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

if("RPM" IN_LIST CPACK_GENERATOR)
    # The .rpm, named as RPM names packages, with the .deb's summary (its first
    # word capitalised, as RPM's summaries are) and description (paragraphs
    # parted by an empty line instead of Debian's dot), and the Debian
    # changelog in RPM's form.  Its game needs no library, so it requires
    # none: rpm's own scan would take the static-pie game's hash table for a
    # need of the dynamic loader (rtld(GNU_HASH)).
    set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
    set(CPACK_RPM_PACKAGE_LICENSE MIT)
    set(CPACK_RPM_PACKAGE_GROUP Amusements/Games)
    set(CPACK_RPM_PACKAGE_AUTOREQ no)
    string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 0 1 first_letter)
    string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 1 -1 other_letters)
    string(TOUPPER ${first_letter} first_letter)
    set(CPACK_RPM_PACKAGE_SUMMARY ${first_letter}${other_letters})
    string(REPLACE "\n.\n" "\n\n" CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
    set(CPACK_RPM_COMPRESSION_TYPE xz)
    # CPack has stripped the game and compressed the manual page; rpm's own
    # scripts would do it again with this machine's tools, which know no other
    # machine's programs.  The build-id links would be a second copy of the
    # game's name.  With SOURCE_DATE_EPOCH, the build time, the files' times
    # and the build host are the same in every build.
    set(CPACK_RPM_SPEC_INSTALL_POST "%{nil}")
    set(CPACK_RPM_SPEC_MORE_DEFINE "\
    %define packager ${CPACK_PACKAGE_CONTACT}
    %define _build_id_links none
    %define use_source_date_epoch_as_buildtime 1
    %define clamp_mtime_to_source_date_epoch 1
    %define _buildhost reproducible")
    set(CPACK_RPM_USER_FILELIST "%license /usr/${rpm_licence_directory}/LICENSE")
    # The directories of the file-system hierarchy belong to the system; the
    # package owns only its own.
    set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
        /usr/share/man /usr/share/man/man6 /usr/share/applications /usr/share/icons /usr/share/icons/hicolor
        /usr/share/icons/hicolor/scalable /usr/share/icons/hicolor/scalable/apps /usr/share/metainfo /usr/share/licenses)
    # Each Debian entry, "name (version) ...", its items "  * text" continued
    # by "    text", and " -- author  Tue, 22 Dec 2026 ...", becomes
    # "* Tue Dec 22 2026 author - version-1" with items "- text".  Read as a
    # list of lines, a ; would end an item: another byte stands in for it
    # until the changelog is written.  rpmbuild expands the macros of its
    # changelog, so each % is written %%, which it reads as %.
    string(ASCII 26 semicolon)
    string(REPLACE ";" "${semicolon}" debian_changelog "${changelog}")
    string(REPLACE "\n" ";" debian_changelog "${debian_changelog}")
    set(rpm_changelog "")
    foreach(line IN LISTS debian_changelog)
        if(line MATCHES "^[a-z].* \\(([^)]+)\\)")
            set(entry_version ${CMAKE_MATCH_1})
            set(entry_items "")
        elseif(line MATCHES "^  \\* (.*)")
            string(APPEND entry_items "- ${CMAKE_MATCH_1}\n")
        elseif(line MATCHES "^    (.*)")
            string(APPEND entry_items "  ${CMAKE_MATCH_1}\n")
        elseif(line MATCHES "^ -- (.*)  ([A-Z][a-z]+), ([0-9]+) ([A-Z][a-z]+) ([0-9]+) ")
            string(APPEND rpm_changelog "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} "
                                        "${CMAKE_MATCH_1} - ${entry_version}-1\n${entry_items}\n")
        endif()
    endforeach()
    string(REPLACE "${semicolon}" ";" rpm_changelog "${rpm_changelog}")
    string(REPLACE "%" "%%" rpm_changelog "${rpm_changelog}")
    set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm_changelog)
    file(WRITE ${CPACK_RPM_CHANGELOG_FILE} "${rpm_changelog}")
endif()

include(CPack)
