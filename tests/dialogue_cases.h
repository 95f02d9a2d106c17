#ifndef MATCHSTICKS_TESTS_DIALOGUE_CASES_H
#define MATCHSTICKS_TESTS_DIALOGUE_CASES_H

// Whole dialogues, from the player's input to all that the game writes: run
// on streams against the dialogue itself, and through pipes against every
// build of the game.

#include "documented_game.h"
#include "game.h"
#include "game_texts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

struct dialogue_case {
    const char* name;
    std::string input;
    std::string output;
    game_end end;
};

inline void PrintTo(const dialogue_case& c, std::ostream* out)
{
    *out << c.name;
}

inline std::string dialogue_case_name(const testing::TestParamInfo<dialogue_case>& info)
{
    return info.param.name;
}

inline std::vector<dialogue_case> whole_games()
{
    return {dialogue_case{"documented_game", documented_game_input, documented_game_output, game_end::computer_won},
            dialogue_case{"input_after_the_win_is_left_unread", "4 4 4 4 4 4\n",
                          banner + prompt(21) + takes(1) + prompt(16) + takes(1) + prompt(11) + takes(1) + prompt(6) +
                              takes(1) + wins,
                          game_end::computer_won}};
}

inline std::vector<dialogue_case> values_out_of_range()
{
    return {
        dialogue_case{"zero", "0\n2\n", banner + prompt(21) + invalid + prompt(21) + takes(3) + prompt(16) + ended,
                      game_end::input_ended},
        dialogue_case{"five", "5\n", banner + prompt(21) + invalid + prompt(21) + ended, game_end::input_ended},
        dialogue_case{"minus_one", "-1\n", banner + prompt(21) + invalid + prompt(21) + ended, game_end::input_ended},
        dialogue_case{"hundred", "100\n", banner + prompt(21) + invalid + prompt(21) + ended, game_end::input_ended},
        dialogue_case{"just_beyond_32_bits", "2147483648\n1\n",
                      banner + prompt(21) + invalid + prompt(21) + takes(4) + prompt(16) + ended,
                      game_end::input_ended},
        dialogue_case{"just_below_32_bits", "-2147483649\n", banner + prompt(21) + invalid + prompt(21) + ended,
                      game_end::input_ended},
        // The rest of the line stays for the next turn, as after any number.
        dialogue_case{"beyond_32_bits_with_a_value_after_it", "2147483648 3\n",
                      banner + prompt(21) + invalid + prompt(21) + takes(2) + prompt(16) + ended,
                      game_end::input_ended},
        dialogue_case{"far_beyond_32_bits_with_letters_after_it", "99999999999abc\n2\n",
                      banner + prompt(21) + invalid + prompt(21) + invalid + prompt(21) + takes(3) + prompt(16) + ended,
                      game_end::input_ended},
        dialogue_case{"far_beyond_32_bits_at_the_end_of_input", "99999999999999999999",
                      banner + prompt(21) + invalid + prompt(21) + ended, game_end::input_ended},
        dialogue_case{"at_a_later_prompt", "3\n7\n",
                      banner + prompt(21) + takes(2) + prompt(16) + invalid + prompt(16) + ended,
                      game_end::input_ended}};
}

inline std::vector<dialogue_case> read_rules()
{
    return {dialogue_case{"plus_sign_and_leading_zero", "+4\n04\n",
                          banner + prompt(21) + takes(1) + prompt(16) + takes(1) + prompt(11) + ended,
                          game_end::input_ended},
            dialogue_case{"empty_lines_and_blanks_are_skipped", "\n\n \t\n  3\n",
                          banner + prompt(21) + takes(2) + prompt(16) + ended, game_end::input_ended},
            dialogue_case{"two_numbers_on_a_line_serve_two_turns", "2 3\n",
                          banner + prompt(21) + takes(3) + prompt(16) + takes(2) + prompt(11) + ended,
                          game_end::input_ended},
            dialogue_case{"no_line_break_at_the_end_of_input", "1", banner + prompt(21) + takes(4) + prompt(16) + ended,
                          game_end::input_ended}};
}

inline std::vector<dialogue_case> reads_without_a_number()
{
    return {
        dialogue_case{"empty_input", "", banner + prompt(21) + ended, game_end::input_ended},
        dialogue_case{"only_blanks", " \n\n", banner + prompt(21) + ended, game_end::input_ended},
        dialogue_case{"letters_discard_their_line", "abc 1\n2\n",
                      banner + prompt(21) + invalid + prompt(21) + takes(3) + prompt(16) + ended,
                      game_end::input_ended},
        dialogue_case{"punctuation", "?\n", banner + prompt(21) + invalid + prompt(21) + ended, game_end::input_ended},
        dialogue_case{"sign_on_its_own", "- 1\n", banner + prompt(21) + invalid + prompt(21) + ended,
                      game_end::input_ended},
        dialogue_case{"sign_at_the_end_of_input", "+", banner + prompt(21) + invalid + prompt(21) + ended,
                      game_end::input_ended},
        dialogue_case{"digits_then_letters_take_the_digits", "4abc\n",
                      banner + prompt(21) + takes(1) + prompt(16) + invalid + prompt(16) + ended,
                      game_end::input_ended},
        dialogue_case{"digits_then_a_comma", "3,4\n2\n",
                      banner + prompt(21) + invalid + prompt(21) + takes(3) + prompt(16) + ended,
                      game_end::input_ended},
        dialogue_case{"comma_at_a_later_prompt", "1\n2,\n",
                      banner + prompt(21) + takes(4) + prompt(16) + invalid + prompt(16) + ended,
                      game_end::input_ended},
        dialogue_case{"text_after_a_valid_value_is_not_a_take", "1\nx",
                      banner + prompt(21) + takes(4) + prompt(16) + invalid + prompt(16) + ended,
                      game_end::input_ended}};
}

#endif
