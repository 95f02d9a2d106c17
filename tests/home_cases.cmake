# The project's home as packaging/home.cmake makes it, run as a script:
# what each repository and maintainer make, the values that a source
# tarball's packaging/home gives, and the values that it refuses.
#   cmake -DHOME_SCRIPT=packaging/home.cmake -DWORK=folder -P tests/home_cases.cmake

cmake_minimum_required(VERSION 3.24)

# home(result output arguments...): runs the script with the arguments.
function(home result output)
    execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} -P ${HOME_SCRIPT}
        RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE errors)
    set(${result} ${status} PARENT_SCOPE)
    set(${output} "${printed}${errors}" PARENT_SCOPE)
endfunction()

function(fail)
    message(SEND_ERROR ${ARGN})
endfunction()

# Each case: the repository, the maintainer, and the homepage, the source,
# the AppStream ID and the maintainer's address that they make.
set(made_cases
    "CI-Owner/matchsticks-ci|CI Tester <ci@matchsticks.test>|https://ci-owner.github.io/matchsticks-ci/|https://github.com/CI-Owner/matchsticks-ci|io.github.ci_owner.matchsticks_ci|ci@matchsticks.test"
    "1owner/2048.Game|José O'Neill <jose+games@mail.example.net>|https://1owner.github.io/2048.Game/|https://github.com/1owner/2048.Game|io.github._1owner._2048_game|jose+games@mail.example.net"
    "||https://example.org/matchsticks/|https://example.org/matchsticks/source|org.example.matchsticks|matchsticks@example.org")
foreach(case IN LISTS made_cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 repository)
    list(GET fields 1 maintainer)
    home(result output "-DMATCHSTICKS_REPOSITORY=${repository}" "-DMATCHSTICKS_MAINTAINER=${maintainer}")
    if(NOT result EQUAL 0)
        fail("${repository} and ${maintainer} are refused:\n${output}")
    endif()
    set(index 2)
    foreach(variable matchsticks_homepage matchsticks_source_url matchsticks_appstream_id matchsticks_maintainer_address)
        list(GET fields ${index} expected)
        math(EXPR index "${index} + 1")
        string(REGEX MATCH "(^|\n)${variable}=[^\n]*" line "${output}")
        if(NOT line STREQUAL "${variable}=${expected}" AND NOT line STREQUAL "\n${variable}=${expected}")
            fail("${repository} and ${maintainer} make ${line}, not ${variable}=${expected}")
        endif()
    endforeach()
endforeach()

# A source tarball's home, read from packaging/home beside the script.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${HOME_SCRIPT} DESTINATION ${WORK})
file(WRITE ${WORK}/home "MATCHSTICKS_REPOSITORY=Tar-Owner/tar-name\nMATCHSTICKS_MAINTAINER=Tar Ball <tar@ball.test>\n")
execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK}/home.cmake OUTPUT_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT output MATCHES "\nmatchsticks_appstream_id=io.github.tar_owner.tar_name\n"
    OR NOT output MATCHES "\nmatchsticks_maintainer=Tar Ball <tar@ball.test>\n")
    fail("the home of packaging/home is not read:\n${output}")
endif()

# Refused: one value without the other, and values that are not a
# repository's or a maintainer's, which would reach the .deb's control
# file, rpmbuild's recipe of the .rpm (its macros), the XML or the URLs
# as they are.  The name is also refused with a list's separator, or with a
# control character or a line or paragraph separator, which end a line or
# a field where one reads it: a bell, DEL, U+0080, NEL (U+0085), U+009F,
# U+2028 and U+2029.
string(ASCII 7 bell)
string(ASCII 127 del)
string(ASCII 194 128 first_c1)
string(ASCII 194 133 next_line)
string(ASCII 194 159 last_c1)
string(ASCII 226 128 168 line_separator)
string(ASCII 226 128 169 paragraph_separator)
set(refused_cases
    "o/n|"
    "|A <a@b.test>"
    "o|A <a@b.test>"
    "o/n/x|A <a@b.test>"
    "-o/n|A <a@b.test>"
    "o/..|A <a@b.test>"
    "o/n x|A <a@b.test>"
    "o/n|Ann %_bindir <a@b.test>"
    "o/n|Ann %{_bindir} <a@b.test>"
    "o/n|A \"B\" <a@b.test>"
    "o/n|A & B <a@b.test>"
    "o/n|A <a@b>"
    "o/n|A <a b@c.test>"
    "o/n|<a@b.test>"
    "o/n|A <a@b.test> more"
    "o/n|A\nB <a@b.test>"
    "o/n|A, B <a@b.test>"
    "o/n|A${bell}B <a@b.test>"
    "o/n|A${del}B <a@b.test>"
    "o/n|A${first_c1}B <a@b.test>"
    "o/n|A${next_line}B <a@b.test>"
    "o/n|A${last_c1}B <a@b.test>"
    "o/n|A${line_separator}B <a@b.test>"
    "o/n|A${paragraph_separator}B <a@b.test>")
foreach(case IN LISTS refused_cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 repository)
    list(GET fields 1 maintainer)
    home(result output "-DMATCHSTICKS_REPOSITORY=${repository}" "-DMATCHSTICKS_MAINTAINER=${maintainer}")
    if(result EQUAL 0)
        fail("${repository} and ${maintainer} are taken:\n${output}")
    endif()
endforeach()
