# Makes the site from its files, INPUTS (a list of paths), in SITE.  The
# site's version is made of all of them, so that it changes whenever any
# file does; it replaces @VERSION@ in the files of text, and '@FILES@' is
# every file that the service worker keeps, with the SHA-256 of its
# contents as served.  The pages name the project's
# addresses and release, which replace @HOMEPAGE@ (the site's, ending in
# /), @SOURCE_URL@ (the repository's), @REPOSITORY@ (OWNER/NAME), @OWNER@,
# @IMAGE@ (the container image) and @RELEASE@ (the game's version); they
# are part of the version too.
# Each module of JOINED, among the inputs, is written into the script that
# imports it, in place of its import, rather than on its own: the page
# fetches it with no request of its own.
#   cmake "-DINPUTS=page.js;..." -DSITE=... -DHOMEPAGE=https://owner.github.io/NAME/
#       -DSOURCE_URL=https://github.com/OWNER/NAME -DREPOSITORY=OWNER/NAME -DRELEASE=1.0
#       [-DJOINED=read_slices.js] -P site.cmake

cmake_minimum_required(VERSION 3.24)

# Written into HTML as they are, so only characters of a plain address.
set(given HOMEPAGE SOURCE_URL REPOSITORY RELEASE)
foreach(value ${given})
    if(NOT "${${value}}" MATCHES "^[A-Za-z0-9._~:/-]+$")
        message(FATAL_ERROR "${value} is not a plain address or name: '${${value}}'")
    endif()
endforeach()
string(REGEX REPLACE "/.*" "" OWNER ${REPOSITORY})
# The container image, in the registry's lower case.
string(TOLOWER "ghcr.io/${OWNER}/matchsticks" IMAGE)
# What the pages name as @NAME@.
set(named HOMEPAGE SOURCE_URL OWNER REPOSITORY RELEASE IMAGE)

set(digests)
foreach(input ${INPUTS})
    get_filename_component(name ${input} NAME)
    file(SHA256 ${input} digest)
    string(APPEND digests "${name} ${digest}\n")
endforeach()
foreach(value ${given})
    string(APPEND digests "${value} ${${value}}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 12 version)

# The joined modules' texts, without their exports' keyword: in the script
# that imports them they are its own functions.
foreach(input ${INPUTS})
    get_filename_component(name ${input} NAME)
    if(name IN_LIST JOINED)
        file(READ ${input} joined_text)
        string(REGEX REPLACE "(^|\n)export " "\\1" "joined_${name}" "${joined_text}")
    endif()
endforeach()

# The page's scripts go without their comments of whole lines, which are
# for the reader of the sources: a phone on a slow network fetches them
# before the game's first prompt.
function(write_to_site input)
    get_filename_component(name ${input} NAME)
    if(name MATCHES "[.](html|js|css|webmanifest)$")
        file(READ ${input} text)
        foreach(module ${JOINED})
            string(REGEX MATCH "import {[^}]*} from '[.]/${module}[?]v=@VERSION@';\n" import "${text}")
            if(import)
                string(REPLACE "${import}" "${joined_${module}}" text "${text}")
            endif()
        endforeach()
        string(REPLACE "@VERSION@" ${version} text "${text}")
        foreach(value ${named})
            string(REPLACE "@${value}@" "${${value}}" text "${text}")
        endforeach()
        string(REPLACE "'@FILES@'" "${kept}" text "${text}")
        if(name MATCHES "[.]js$")
            string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
            string(SUBSTRING "${text}" 1 -1 text)
        endif()
        file(WRITE ${SITE}/${name} "${text}")
    else()
        file(COPY_FILE ${input} ${SITE}/${name})
    endif()
endfunction()

file(MAKE_DIRECTORY ${SITE})
set(worker)
foreach(input ${INPUTS})
    get_filename_component(name ${input} NAME)
    if(name STREQUAL "service_worker.js")
        set(worker ${input})
    elseif(NOT name IN_LIST JOINED)
        write_to_site(${input})
    endif()
endforeach()

# The worker last, with what it keeps: the page as the start of the site,
# the page on installing by its name, as its link names it, so that it
# opens offline too, and each other file by its name and version, each
# with its digest.  The worker itself is not kept: the browser fetches it
# anew.
set(kept)
foreach(input ${INPUTS})
    get_filename_component(name ${input} NAME)
    if(NOT input STREQUAL worker AND NOT name IN_LIST JOINED)
        file(SHA256 ${SITE}/${name} digest)
        if(name STREQUAL "index.html")
            list(APPEND kept "['./', '${digest}']")
        elseif(name STREQUAL "install.html")
            list(APPEND kept "['install.html', '${digest}']")
        else()
            list(APPEND kept "['${name}?v=${version}', '${digest}']")
        endif()
    endif()
endforeach()
list(JOIN kept ", " kept)
if(worker)
    write_to_site(${worker})
endif()
