# The game's texts as tests/documented_game.cmake takes them from a
# documented game, by where they stand and not by their words, and the
# shapes of a documented game that it refuses.
#   cmake -DWORK=folder -P tests/documented_game_cases.cmake

cmake_minimum_required(VERSION 3.24)
set(script ${CMAKE_CURRENT_LIST_DIR}/documented_game.cmake)

# texts(result output text): the script run on a documented game of text.
function(texts result output text)
    file(WRITE ${WORK}/game.txt "${text}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DDOCUMENTED_GAME=${WORK}/game.txt -P ${script}
        RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE errors)
    set(${result} ${status} PARENT_SCOPE)
    set(${output} "${errors}${printed}" PARENT_SCOPE)
endfunction()

function(fail)
    message(SEND_ERROR ${ARGN})
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# A game in other words, with Windows' line breaks and an empty line at the
# end, which is not the win's line, whose texts hold what C++ and CMake's
# lists take apart: quotes, a backslash, semicolons and brackets.
set(game [=[Sticks "game"
Take 1; to 4\
Left: 21
Your take? 1
I take 4 [sticks
Left: 16
Your take? -3
No; such take ]
Left: 16
Your take? +2
I take 3 [sticks
I win

]=])
string(REPLACE "\n" "\r\n" game "${game}")
set(expected [=[banner="Sticks \"game\"\nTake 1; to 4\\\n"
prompt_before="Left: "
prompt_after="\nYour take? "
take_before="I take "
take_after=" [sticks\n"
invalid="No; such take ]\n"
wins="I win\n"
input="1\n-3\n+2\n"
output="Sticks \"game\"\nTake 1; to 4\\\nLeft: 21\nYour take? I take 4 [sticks\nLeft: 16\nYour take? No; such take ]\nLeft: 16\nYour take? I take 3 [sticks\nI win\n"
text="Sticks \"game\"\nTake 1; to 4\\\nLeft: 21\nYour take? 1\nI take 4 [sticks\nLeft: 16\nYour take? -3\nNo; such take ]\nLeft: 16\nYour take? +2\nI take 3 [sticks\nI win\n"
typed="1", "-3", "+2"
shown="Sticks \"game\"\nTake 1; to 4\\\nLeft: 21\nYour take? ", "\nI take 4 [sticks\nLeft: 16\nYour take? ", "\nNo; such take ]\nLeft: 16\nYour take? ", "\nI take 3 [sticks\nI win\n"
lines=banner 1, prompt 3, take 5, invalid 8, wins 12
]=])
texts(result output "${game}")
if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
    fail("A game in other words gives:\n${output}\nnot:\n${expected}")
endif()

# Each refused game: the lines that differ from the good one, and what the
# refusal says.
set(good_lines "Sticks" "Take one to four" "Left: 21" "Your take? 1" "I take 4" "Left: 16" "Your take? 7"
    "No such take" "Left: 16" "Your take? 2" "I take 3" "I win")
set(refused_cases
    "fewer_lines|8=|has 8 lines"
    "no_count_in_the_prompt|2=Left: twenty-one|line 3, a prompt's first line, does not end with a count"
    "no_typed_value_at_the_first_prompt|3=Your take?|line 4, a prompt's second line, does not end with a typed value"
    "a_typed_value_alone|3=1|line 4 is a typed value alone"
    "two_numbers_in_the_take|4=I take 4 of 21|line 5, the computer's take, has 2 numbers, not one"
    "no_number_in_the_take|4=I take four|line 5, the computer's take, has 0 numbers, not one"
    "no_typed_value_at_a_later_prompt|9=Your take? two|line 10 begins as a prompt but does not end with a typed value")
foreach(case IN LISTS refused_cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 change)
    list(GET fields 2 message)
    string(REGEX MATCH "^[0-9]+" index "${change}")
    string(REGEX REPLACE "^[0-9]+=" "" line "${change}")
    set(lines ${good_lines})
    if(name STREQUAL "fewer_lines")
        list(SUBLIST lines 0 ${index} lines)
    else()
        list(REMOVE_AT lines ${index})
        list(INSERT lines ${index} "${line}")
    endif()
    list(JOIN lines "\n" text)
    texts(result output "${text}\n")
    # CMake wraps an error's lines.
    string(REGEX REPLACE "[ \n]+" " " output "${output}")
    string(FIND "${output}" "${message}" found)
    if(result EQUAL 0 OR found EQUAL -1)
        fail("${name}: the game is not refused with \"${message}\":\n${output}")
    endif()
endforeach()

# The good game is taken, so each refusal above is for its change alone.
list(JOIN good_lines "\n" text)
texts(result output "${text}\n")
if(NOT result EQUAL 0)
    fail("The good game is refused:\n${output}")
endif()
