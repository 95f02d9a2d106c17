# The project's home, said in one place: the GitHub repository that it
# lives in, MATCHSTICKS_REPOSITORY=OWNER/NAME, and its maintainer,
# MATCHSTICKS_MAINTAINER="Name <address>".  Every file that names a
# homepage, a maintainer, a contact, a source or the AppStream ID takes
# it from the variables that this sets:
#   matchsticks_homepage      the site on GitHub Pages, https://owner.github.io/NAME/
#   matchsticks_source_url    the repository, https://github.com/OWNER/NAME
#   matchsticks_issues_url    its issues, https://github.com/OWNER/NAME/issues
#   matchsticks_appstream_id  the site's reverse-DNS form, io.github.owner.name,
#                             in lower case with - and . written _, and a _
#                             before a part that begins with a digit, as
#                             AppStream wants
#   matchsticks_maintainer    Name <address>, and its two parts,
#                             matchsticks_maintainer_name and _address
# The release's source tarball carries both in packaging/home, lines of
# MATCHSTICKS_REPOSITORY=... and MATCHSTICKS_MAINTAINER=..., which are the
# values' defaults, so that a distribution's build of it names the same
# home.  Without them, a neutral placeholder at example.org, not for
# publishing; matchsticks_home_is_placeholder says so.
# Run as a script, it checks the values given with -D, or those of
# packaging/home, and prints the variables as NAME=value lines:
#   cmake -DMATCHSTICKS_REPOSITORY=OWNER/NAME "-DMATCHSTICKS_MAINTAINER=Name <address>" -P packaging/home.cmake

set(home_file ${CMAKE_CURRENT_LIST_DIR}/home)
set(home_repository "")
set(home_maintainer "")
if(EXISTS ${home_file})
    file(STRINGS ${home_file} home_lines)
    foreach(line IN LISTS home_lines)
        if(line MATCHES "^MATCHSTICKS_REPOSITORY=(.*)$")
            set(home_repository "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^MATCHSTICKS_MAINTAINER=(.*)$")
            set(home_maintainer "${CMAKE_MATCH_1}")
        endif()
    endforeach()
endif()
if(CMAKE_SCRIPT_MODE_FILE)
    if(NOT DEFINED MATCHSTICKS_REPOSITORY)
        set(MATCHSTICKS_REPOSITORY "${home_repository}")
    endif()
    if(NOT DEFINED MATCHSTICKS_MAINTAINER)
        set(MATCHSTICKS_MAINTAINER "${home_maintainer}")
    endif()
else()
    set(MATCHSTICKS_REPOSITORY "${home_repository}" CACHE STRING
        "The GitHub repository that is the project's home, OWNER/NAME; empty for a placeholder")
    set(MATCHSTICKS_MAINTAINER "${home_maintainer}" CACHE STRING
        "The maintainer, Name <address>; empty for a placeholder")
endif()

# Both or neither.  They go into the packages' control files, rpmbuild's
# recipe of the .rpm, XML and URLs, so they are held to what those take
# as it is: a GitHub owner and repository name, and a name without
# quotes, macros, markup or list separators before one plain address.
if((MATCHSTICKS_REPOSITORY STREQUAL "") AND (MATCHSTICKS_MAINTAINER STREQUAL ""))
    set(matchsticks_home_is_placeholder TRUE)
elseif((MATCHSTICKS_REPOSITORY STREQUAL "") OR (MATCHSTICKS_MAINTAINER STREQUAL ""))
    message(FATAL_ERROR "The project's home needs both MATCHSTICKS_REPOSITORY and MATCHSTICKS_MAINTAINER, or neither.")
else()
    set(matchsticks_home_is_placeholder FALSE)
    string(REGEX MATCH "^([A-Za-z0-9][A-Za-z0-9-]*)/([A-Za-z0-9_.-]*[A-Za-z0-9_-][A-Za-z0-9_.-]*)$"
        repository "${MATCHSTICKS_REPOSITORY}")
    if(NOT repository)
        message(FATAL_ERROR "MATCHSTICKS_REPOSITORY is not a GitHub repository's OWNER/NAME: ${MATCHSTICKS_REPOSITORY}")
    endif()
    set(owner ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    # The name goes into the .deb's control file, rpmbuild's recipe, the
    # XML and the channels' manifests as it is: so it is refused with any of
    # " \ $ % & @ < > { } `, with a list's separator, , or ;, with a control
    # character (C0, DEL or C1, NEL among them) or with a line or paragraph
    # separator (U+2028, U+2029), and with a space at either end.
    string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127 c0_controls)
    set(refused "\"\\\\$%&@<>{}`,;${c0_controls}")
    string(ASCII 226 128 168 line_separator)
    string(ASCII 226 128 169 paragraph_separator)
    set(refused_sequences ${line_separator} ${paragraph_separator})
    foreach(byte RANGE 128 159)
        string(ASCII 194 ${byte} c1_control)
        list(APPEND refused_sequences ${c1_control})
    endforeach()
    set(has_refused_sequence FALSE)
    foreach(sequence IN LISTS refused_sequences)
        string(FIND "${MATCHSTICKS_MAINTAINER}" "${sequence}" at)
        if(at GREATER_EQUAL 0)
            set(has_refused_sequence TRUE)
        endif()
    endforeach()
    if(has_refused_sequence OR NOT MATCHSTICKS_MAINTAINER MATCHES
        "^([^ ${refused}]([^${refused}]*[^ ${refused}])?) <([A-Za-z0-9._+-]+@[A-Za-z0-9-]+([.][A-Za-z0-9-]+)+)>$")
        message(FATAL_ERROR "MATCHSTICKS_MAINTAINER is not \"Name <address>\", with no \" \\ $ % & @ < > { } ` , ; "
            "control character, or line or paragraph separator in the name: ${MATCHSTICKS_MAINTAINER}")
    endif()
    set(matchsticks_maintainer_name "${CMAKE_MATCH_1}")
    set(matchsticks_maintainer_address "${CMAKE_MATCH_3}")
endif()

if(matchsticks_home_is_placeholder)
    set(matchsticks_maintainer_name "The matchsticks authors")
    set(matchsticks_maintainer_address "matchsticks@example.org")
    set(matchsticks_homepage "https://example.org/matchsticks/")
    set(matchsticks_source_url "https://example.org/matchsticks/source")
    set(matchsticks_issues_url "https://example.org/matchsticks/issues")
    set(matchsticks_appstream_id "org.example.matchsticks")
else()
    string(TOLOWER ${owner} lower_owner)
    set(matchsticks_homepage "https://${lower_owner}.github.io/${name}/")
    set(matchsticks_source_url "https://github.com/${owner}/${name}")
    set(matchsticks_issues_url "${matchsticks_source_url}/issues")
    set(matchsticks_appstream_id io.github)
    foreach(part IN ITEMS ${owner} ${name})
        string(TOLOWER "${part}" part)
        string(REGEX REPLACE "[-.]" "_" part "${part}")
        if(part MATCHES "^[0-9]")
            set(part "_${part}")
        endif()
        string(APPEND matchsticks_appstream_id ".${part}")
    endforeach()
endif()
set(matchsticks_maintainer "${matchsticks_maintainer_name} <${matchsticks_maintainer_address}>")

if(CMAKE_SCRIPT_MODE_FILE)
    foreach(variable MATCHSTICKS_REPOSITORY matchsticks_home_is_placeholder matchsticks_maintainer matchsticks_maintainer_name
        matchsticks_maintainer_address matchsticks_homepage matchsticks_source_url matchsticks_issues_url
        matchsticks_appstream_id)
        execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${variable}=${${variable}}")
    endforeach()
endif()
