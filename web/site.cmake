# Makes the site from its files, INPUTS (a list of paths), in SITE.  The
# site's version is made of all of them, so that it changes whenever any
# file does; it replaces @VERSION@ in the files of text, and '@FILES@' is
# every file that the service worker keeps, with the SHA-256 of its
# contents as served.
#   cmake "-DINPUTS=page.js;..." -DSITE=... -P site.cmake

cmake_minimum_required(VERSION 3.24)

set(digests)
foreach(input ${INPUTS})
    get_filename_component(name ${input} NAME)
    file(SHA256 ${input} digest)
    string(APPEND digests "${name} ${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 12 version)

# The page's scripts go without their comments of whole lines, which are
# for the reader of the sources: a phone on a slow network fetches them
# before the game's first prompt.
function(write_to_site input)
    get_filename_component(name ${input} NAME)
    if(name MATCHES "[.](html|js|css|webmanifest)$")
        file(READ ${input} text)
        string(REPLACE "@VERSION@" ${version} text "${text}")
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
    else()
        write_to_site(${input})
    endif()
endforeach()

# The worker last, with what it keeps: the page as the start of the site,
# each other file by its name and version, each with its digest.  The
# worker itself is not kept: the browser fetches it anew.
set(kept)
foreach(input ${INPUTS})
    get_filename_component(name ${input} NAME)
    if(NOT input STREQUAL worker)
        file(SHA256 ${SITE}/${name} digest)
        if(name STREQUAL "index.html")
            list(APPEND kept "['./', '${digest}']")
        else()
            list(APPEND kept "['${name}?v=${version}', '${digest}']")
        endif()
    endif()
endforeach()
list(JOIN kept ", " kept)
if(worker)
    write_to_site(${worker})
endif()
