# Makes the site from its files, INPUTS (a list of paths), in SITE.  The
# site's version is made of all of them, so that it changes whenever any
# file does; it replaces @VERSION@ in the files of text, and '@FILES@' is
# every file that the service worker keeps.  The pages name the project's
# addresses and release, which replace @HOMEPAGE@ (the site's, ending in
# /), @SOURCE_URL@ (the repository's), @OWNER@ (of REPOSITORY, OWNER/NAME)
# and @RELEASE@ (the game's version); they are part of the version too.
#   cmake "-DINPUTS=page.js;..." -DSITE=... -DHOMEPAGE=https://owner.github.io/NAME/
#       -DSOURCE_URL=https://github.com/OWNER/NAME -DREPOSITORY=OWNER/NAME -DRELEASE=1.0 -P site.cmake

cmake_minimum_required(VERSION 3.24)

# Written into HTML as they are, so only characters of a plain address.
foreach(value HOMEPAGE SOURCE_URL REPOSITORY RELEASE)
    if(NOT "${${value}}" MATCHES "^[A-Za-z0-9._~:/-]+$")
        message(FATAL_ERROR "${value} is not a plain address or name: '${${value}}'")
    endif()
endforeach()
string(REGEX REPLACE "/.*" "" OWNER ${REPOSITORY})
set(values HOMEPAGE SOURCE_URL OWNER RELEASE)

set(digests)
foreach(input ${INPUTS})
    get_filename_component(name ${input} NAME)
    file(SHA256 ${input} digest)
    string(APPEND digests "${name} ${digest}\n")
endforeach()
foreach(value HOMEPAGE SOURCE_URL REPOSITORY RELEASE)
    string(APPEND digests "${value} ${${value}}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 12 version)

# The page as the start of the site, and the page on installing by its
# name, as its link names it, so that it opens offline too; each other file
# by its name and version.  The worker itself is not kept: the browser
# fetches it anew.
set(kept "'./', 'install.html'")
foreach(input ${INPUTS})
    get_filename_component(name ${input} NAME)
    if(NOT name MATCHES "^(index.html|install.html|service_worker.js)$")
        string(APPEND kept ", '${name}?v=${version}'")
    endif()
endforeach()

file(MAKE_DIRECTORY ${SITE})
# The page's scripts go without their comments of whole lines, which are
# for the reader of the sources: a phone on a slow network fetches them
# before the game's first prompt.
foreach(input ${INPUTS})
    get_filename_component(name ${input} NAME)
    if(name MATCHES "[.](html|js|css|webmanifest)$")
        file(READ ${input} text)
        string(REPLACE "@VERSION@" ${version} text "${text}")
        foreach(value ${values})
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
endforeach()
