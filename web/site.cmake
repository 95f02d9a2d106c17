# Makes the site from its files: the page's files from SOURCE_DIR, the
# game's from GAME_DIR, the icons from ICON_DIR, into SITE.  The site's
# version is made of all of them, so that it changes whenever any file does;
# it replaces @VERSION@ in the files that name others, and @FILES@ in the
# service worker is every file that the worker keeps.
#   cmake -DSOURCE_DIR=... -DGAME_DIR=... -DICON_DIR=... -DSITE=... -P site.cmake

cmake_minimum_required(VERSION 3.24)

set(page_files index.html page.js line_discipline.js page.css manifest.webmanifest service_worker.js)
set(game_files matchsticks.mjs matchsticks.wasm)
set(icon_files icon-192.png icon-512.png icon.svg)
set(templates index.html page.js manifest.webmanifest service_worker.js)

set(inputs)
foreach(file ${page_files})
    list(APPEND inputs ${SOURCE_DIR}/${file})
endforeach()
foreach(file ${game_files})
    list(APPEND inputs ${GAME_DIR}/${file})
endforeach()
foreach(file ${icon_files})
    list(APPEND inputs ${ICON_DIR}/${file})
endforeach()

set(digests)
foreach(input ${inputs})
    get_filename_component(name ${input} NAME)
    file(SHA256 ${input} digest)
    string(APPEND digests "${name} ${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 12 version)

# The page as the start of the site; each other file by its name and
# version.  The worker itself is not kept: the browser fetches it anew.
set(kept "'./'")
foreach(input ${inputs})
    get_filename_component(name ${input} NAME)
    if(NOT name MATCHES "^(index.html|service_worker.js)$")
        string(APPEND kept ", '${name}?v=${version}'")
    endif()
endforeach()

file(MAKE_DIRECTORY ${SITE})
# The page's scripts go without their comments of whole lines, which are
# for the reader of the sources: a phone on a slow network fetches them
# before the game's first prompt.
foreach(input ${inputs})
    get_filename_component(name ${input} NAME)
    if(name IN_LIST templates OR name MATCHES "[.]js$")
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
endforeach()
