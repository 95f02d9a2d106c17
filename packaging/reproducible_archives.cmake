# Run by CPack on each package that it has made (CPACK_POST_BUILD_SCRIPTS),
# before it copies the package into the build folder: makes the archives
# the same byte for byte wherever, whenever and by whomever they are built.
# CPack lists the members of a .tar.gz or a .zip in the order in which the
# file system lists the folders, with the builder's user as their owner,
# and gives the .deb's own members the modes that the umask leaves.  So
# each archive is written again with the same members and modes: the
# .tar.gz with GNU tar, its members in the order of their names, owned by
# root, and with SOURCE_DATE_EPOCH as their time where it is set; the .zip
# with Info-ZIP's zip, in the order of the names, with no owners, and its
# times, which zip writes in local time, in UTC; the .deb with its members
# rw-r--r--, as dpkg-deb makes them.  The .rpm is left as rpmbuild makes
# it.  Without GNU tar or zip, the archive is left as CPack made it.
# Run as a script, it writes one .tar.gz or .zip by the same rules, of
# the files and folders in the folder STAGED, each named from STAGED, as
# CPack's archive of a package staged there would be; it fails where the
# archive is not written, for want of GNU tar, gzip or zip:
#   cmake -DARCHIVE=FILE.tar.gz|FILE.zip -DSTAGED=FOLDER -P packaging/reproducible_archives.cmake

cmake_minimum_required(VERSION 3.24)

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED ARCHIVE)
    if(NOT ARCHIVE MATCHES "[.](tar[.]gz|zip)$" OR NOT IS_DIRECTORY "${STAGED}")
        message(FATAL_ERROR "Usage: cmake -DARCHIVE=FILE.tar.gz|FILE.zip -DSTAGED=FOLDER -P ${CMAKE_SCRIPT_MODE_FILE}")
    endif()
    get_filename_component(ARCHIVE ${ARCHIVE} ABSOLUTE)
    get_filename_component(STAGED ${STAGED} ABSOLUTE)
    file(REMOVE ${ARCHIVE})
    set(CPACK_PACKAGE_FILES ${ARCHIVE})
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_TEMPORARY_DIRECTORY ${STAGED})
endif()

# The members of an archive that has a folder of its own at the top are
# named from the folder above it.
if(CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
    set(top ${CPACK_TOPLEVEL_DIRECTORY})
else()
    set(top ${CPACK_TEMPORARY_DIRECTORY})
endif()

# The files and folders staged for the package, by their names in the
# archive, in the order of their names' bytes, as file(GLOB) sorts them.
function(staged_members variable)
    file(GLOB_RECURSE members RELATIVE ${top} LIST_DIRECTORIES ${ARGN} ${CPACK_TEMPORARY_DIRECTORY}/*)
    set(${variable} ${members} PARENT_SCOPE)
endfunction()

function(rewrite_tar_gz archive)
    find_program(GNU_TAR NAMES gtar tar)
    find_program(GZIP gzip)
    execute_process(COMMAND ${GNU_TAR} --version OUTPUT_VARIABLE version ERROR_QUIET)
    if(NOT GZIP OR NOT version MATCHES "GNU tar")
        message(STATUS "${archive} is left in the file system's order: ordering it needs GNU tar and gzip (Debian: tar gzip).")
        return()
    endif()
    staged_members(members true)
    list(JOIN members "\n" list)
    file(WRITE ${archive}.members "${list}\n")
    set(time)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(time --mtime=@$ENV{SOURCE_DATE_EPOCH})
    endif()
    execute_process(
        COMMAND ${GNU_TAR} --create --format=ustar --no-recursion --owner=root:0 --group=root:0 ${time}
            --directory=${top} --files-from=${archive}.members
        COMMAND ${GZIP} -9n
        OUTPUT_FILE ${archive}.sorted COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${archive}.sorted ${archive})
    file(REMOVE ${archive}.members)
endfunction()

function(rewrite_zip archive)
    find_program(ZIP zip)
    find_program(TOUCH touch)
    if(NOT ZIP OR NOT TOUCH)
        message(STATUS "${archive} is left in the file system's order: ordering it needs zip (Debian: zip).")
        return()
    endif()
    staged_members(members false)
    # zip takes each file's time; -X leaves out the owners and the times
    # in UTC that would come beside the local one.
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        string(TIMESTAMP time "%Y%m%d%H%M.%S" UTC)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${TOUCH} -t ${time} ${members}
            WORKING_DIRECTORY ${top} COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(REMOVE ${archive}.sorted)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${ZIP} -X -D -q -9 ${archive}.sorted ${members}
        WORKING_DIRECTORY ${top} COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${archive}.sorted ${archive})
endfunction()

# A .deb is an ar archive: "!<arch>\n", then for each member a header of
# 60 characters (name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n")
# and the member, padded to an even size with "\n".  The members are taken
# out and put together again behind their own headers with the mode
# replaced.
function(rewrite_deb archive)
    set(directory ${archive}.members)
    file(REMOVE_RECURSE ${directory})
    file(MAKE_DIRECTORY ${directory})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive}
        WORKING_DIRECTORY ${directory} COMMAND_ERROR_IS_FATAL ANY)
    file(WRITE ${directory}/0-magic "!<arch>\n")
    file(WRITE ${directory}/0-padding "\n")
    set(parts ${directory}/0-magic)
    file(SIZE ${archive} archive_size)
    set(offset 8)
    while(offset LESS archive_size)
        file(READ ${archive} header OFFSET ${offset} LIMIT 60)
        string(SUBSTRING "${header}" 0 16 name)
        string(STRIP "${name}" name)
        string(REGEX REPLACE "/$" "" name "${name}")
        string(SUBSTRING "${header}" 48 10 size)
        string(STRIP "${size}" size)
        string(SUBSTRING "${header}" 0 40 before_mode)
        string(SUBSTRING "${header}" 48 12 after_mode)
        file(WRITE ${directory}/0-header-${name} "${before_mode}100644  ${after_mode}")
        list(APPEND parts ${directory}/0-header-${name} ${directory}/${name})
        math(EXPR odd "${size} % 2")
        if(odd)
            list(APPEND parts ${directory}/0-padding)
        endif()
        math(EXPR offset "${offset} + 60 + ${size} + ${odd}")
    endwhile()
    execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${parts}
        OUTPUT_FILE ${archive}.sorted COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${archive}.sorted ${archive})
    file(REMOVE_RECURSE ${directory})
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "[.]tar[.]gz$")
        rewrite_tar_gz(${package})
    elseif(package MATCHES "[.]zip$")
        rewrite_zip(${package})
    elseif(package MATCHES "[.]deb$")
        rewrite_deb(${package})
    endif()
endforeach()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED ARCHIVE AND NOT EXISTS ${ARCHIVE})
    message(FATAL_ERROR "${ARCHIVE} is not written.")
endif()
