# The documented game, tests/documented_game.txt, as a terminal shows it:
# each prompt's line ends with what the player typed, echoed with its line
# break.  The tests take every text of the game from it, by where it stands
# and by the numbers in it, so that a text changes in the game and in this
# file alone.  documented_game_header() writes them into a header, so that
# the tests read no file where they run, under an emulator too.  Run as a
# script, it reads DOCUMENTED_GAME and prints its texts, one a line, each
# as a C++ string literal:
#   cmake -DDOCUMENTED_GAME=tests/documented_game.txt -P tests/documented_game.cmake

include_guard(GLOBAL)

# text as a C++ string literal.
function(cxx_string_literal output text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    set(${output} "\"${text}\"" PARENT_SCOPE)
endfunction()

# split_end(line pattern before ending): ending, what of the line the
# regular expression pattern matches at its end, and before, the rest.
function(split_end line pattern before ending)
    string(REGEX MATCH "${pattern}$" matched "${line}")
    string(LENGTH "${line}" length)
    string(LENGTH "${matched}" matched_length)
    math(EXPR length "${length} - ${matched_length}")
    string(SUBSTRING "${line}" 0 ${length} rest)
    set(${before} "${rest}" PARENT_SCOPE)
    set(${ending} "${matched}" PARENT_SCOPE)
endfunction()

# documented_game_texts(file): sets, from file, the variables
#   documented_banner            lines 1 and 2, each with its line break;
#   documented_prompt_before     line 3 up to its count, the run of digits
#                                that ends it;
#   documented_prompt_after      after the count: a line break, and line 4
#                                less what the player typed (the run of
#                                digits, with an optional sign, that ends it);
#   documented_take_before, documented_take_after
#                                line 5 around its one run of digits, the
#                                line break after it;
#   documented_invalid           line 8, after the second prompt, with its
#                                line break;
#   documented_wins              the last line, with its line break;
#   documented_typed             what the player typed on each line that
#                                begins with the prompt's second half, in
#                                order, the literals between commas;
#   documented_shown             what the terminal shows around those typed
#                                values, one more, the same: the text is its
#                                first, the first typed value, its second, ...;
#   documented_game_input        the typed values, each with a line break;
#   documented_game_output       the game through a pipe: the text without
#                                the typed values and their line breaks;
#   documented_game_text         the whole text, as at a terminal;
#   documented_banner_line, documented_prompt_line, documented_take_line,
#   documented_invalid_line, documented_wins_line
#                                the line that each text stands on, the
#                                first of two for the banner and the prompt,
#                                so that a failure names where it expected.
# Each text is a C++ string literal.  It fails when the file does not have
# that shape.
function(documented_game_texts file)
    # Where each text stands.
    set(banner_line 1)
    set(prompt_line 3)
    set(take_line 5)
    set(invalid_line 8)
    file(READ ${file} text)
    # A checkout may have given the file Windows' line breaks.
    string(REPLACE "\r" "" text "${text}")
    # The lines, as line_1 ... line_<count>, not a list: a text may hold ";".
    set(count 0)
    while(NOT text STREQUAL "")
        string(FIND "${text}" "\n" end)
        if(end EQUAL -1)
            set(end_of_text "${text}")
            set(text "")
        else()
            string(SUBSTRING "${text}" 0 ${end} end_of_text)
            math(EXPR next "${end} + 1")
            string(SUBSTRING "${text}" ${next} -1 text)
        endif()
        math(EXPR count "${count} + 1")
        set(line_${count} "${end_of_text}")
    endwhile()
    while(count GREATER 0 AND line_${count} STREQUAL "")
        math(EXPR count "${count} - 1")
    endwhile()
    if(count LESS 9)
        message(FATAL_ERROR "${file} has ${count} lines: a game has a banner of two lines, two prompts of two lines "
                            "with a take between them, a message for an invalid value, and the win at the end.")
    endif()

    set(line "${line_${prompt_line}}")
    split_end("${line}" "[0-9]+" prompt_before number)
    if(number STREQUAL "")
        message(FATAL_ERROR "${file}: line ${prompt_line}, a prompt's first line, does not end with a count: ${line}")
    endif()
    math(EXPR prompt_end_line "${prompt_line} + 1")
    set(line "${line_${prompt_end_line}}")
    split_end("${line}" "[+-]?[0-9]+" prompt_end typed)
    if(typed STREQUAL "")
        message(FATAL_ERROR "${file}: line ${prompt_end_line}, a prompt's second line, does not end with a typed "
                            "value: ${line}")
    endif()
    if(prompt_end STREQUAL "")
        message(FATAL_ERROR "${file}: line ${prompt_end_line} is a typed value alone, with no prompt before it: "
                            "${line}")
    endif()
    set(line "${line_${take_line}}")
    string(REGEX MATCHALL "[0-9]+" numbers "${line}")
    list(LENGTH numbers number_count)
    if(NOT number_count EQUAL 1)
        message(FATAL_ERROR "${file}: line ${take_line}, the computer's take, has ${number_count} numbers, not one: "
                            "${line}")
    endif()
    string(FIND "${line}" "${numbers}" take_at)
    string(SUBSTRING "${line}" 0 ${take_at} take_before)
    string(LENGTH "${numbers}" number_length)
    math(EXPR after "${take_at} + ${number_length}")
    string(SUBSTRING "${line}" ${after} -1 take_after)

    # The typed values, and what is shown around them.
    set(shown "")
    set(shown_list "")
    set(typed_list "")
    set(comma "")
    set(input "")
    set(output "")
    string(LENGTH "${prompt_end}" prompt_end_length)
    foreach(number RANGE 1 ${count})
        set(line "${line_${number}}")
        string(FIND "${line}" "${prompt_end}" prompt_at)
        if(prompt_at EQUAL 0)
            split_end("${line}" "[+-]?[0-9]+" before_typed typed)
            if(typed STREQUAL "")
                message(FATAL_ERROR "${file}: line ${number} begins as a prompt but does not end with a typed value: "
                                    "${line}")
            endif()
            string(APPEND shown "${before_typed}")
            string(APPEND output "${before_typed}")
            cxx_string_literal(literal "${shown}")
            string(APPEND shown_list "${comma}${literal}")
            cxx_string_literal(literal "${typed}")
            string(APPEND typed_list "${comma}${literal}")
            set(comma ", ")
            string(APPEND input "${typed}\n")
            set(shown "\n")
        else()
            string(APPEND shown "${line}\n")
            string(APPEND output "${line}\n")
        endif()
    endforeach()
    cxx_string_literal(literal "${shown}")
    string(APPEND shown_list "${comma}${literal}")

    set(whole "")
    foreach(number RANGE 1 ${count})
        string(APPEND whole "${line_${number}}\n")
    endforeach()
    math(EXPR banner_end_line "${banner_line} + 1")
    cxx_string_literal(documented_banner "${line_${banner_line}}\n${line_${banner_end_line}}\n")
    cxx_string_literal(documented_prompt_before "${prompt_before}")
    cxx_string_literal(documented_prompt_after "\n${prompt_end}")
    cxx_string_literal(documented_take_before "${take_before}")
    cxx_string_literal(documented_take_after "${take_after}\n")
    cxx_string_literal(documented_invalid "${line_${invalid_line}}\n")
    cxx_string_literal(documented_wins "${line_${count}}\n")
    cxx_string_literal(documented_game_input "${input}")
    cxx_string_literal(documented_game_output "${output}")
    cxx_string_literal(documented_game_text "${whole}")
    foreach(name IN ITEMS banner prompt_before prompt_after take_before take_after invalid wins)
        set(documented_${name} "${documented_${name}}" PARENT_SCOPE)
    endforeach()
    set(wins_line ${count})
    foreach(name IN ITEMS banner prompt take invalid wins)
        set(documented_${name}_line ${${name}_line} PARENT_SCOPE)
    endforeach()
    foreach(name IN ITEMS input output text)
        set(documented_game_${name} "${documented_game_${name}}" PARENT_SCOPE)
    endforeach()
    set(documented_typed "${typed_list}" PARENT_SCOPE)
    set(documented_shown "${shown_list}" PARENT_SCOPE)
endfunction()

# documented_game_header(): the library documented_game, whose header
# documented_game.h holds the documented game's texts, made once for the
# tests and the fuzz target.
function(documented_game_header)
    if(TARGET documented_game)
        return()
    endif()
    set(file ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/documented_game.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    documented_game_texts(${file})
    set(directory ${PROJECT_BINARY_DIR}/documented_game)
    file(RELATIVE_PATH documented_game_file ${PROJECT_SOURCE_DIR} ${file})
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/documented_game.h.in ${directory}/documented_game.h @ONLY)
    add_library(documented_game INTERFACE)
    target_include_directories(documented_game INTERFACE ${directory})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    documented_game_texts(${DOCUMENTED_GAME})
    foreach(name IN ITEMS banner prompt_before prompt_after take_before take_after invalid wins)
        message("${name}=${documented_${name}}")
    endforeach()
    foreach(name IN ITEMS input output text)
        message("${name}=${documented_game_${name}}")
    endforeach()
    message("typed=${documented_typed}")
    message("shown=${documented_shown}")
    message("lines=banner ${documented_banner_line}, prompt ${documented_prompt_line}, take ${documented_take_line}, "
            "invalid ${documented_invalid_line}, wins ${documented_wins_line}")
endif()
