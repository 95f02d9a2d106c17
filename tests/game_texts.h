#ifndef MATCHSTICKS_TESTS_GAME_TEXTS_H
#define MATCHSTICKS_TESTS_GAME_TEXTS_H

// The game's texts, as the documented game has them, to write the expected
// output of a test with.

#include "documented_game.h"

#include <initializer_list>
#include <string>
#include <string_view>

// What the game writes when the input ends at a prompt.
constexpr const char* ended = "\n";

inline std::string prompt(int remaining)
{
    return prompt_before_count + std::to_string(remaining) + prompt_after_count;
}

inline std::string takes(int computer_take)
{
    return take_before_count + std::to_string(computer_take) + take_after_count;
}

// What the game writes after its first prompt to the player's valid takes,
// each answered by the computer's take of the rest of five, up to its win.
inline std::string answers_to(std::initializer_list<int> player_takes)
{
    std::string answers;
    int remaining = 21;
    for (const int take : player_takes) {
        remaining -= 5;
        answers += takes(5 - take) + (remaining == 1 ? std::string(wins) : prompt(remaining));
    }
    return answers;
}

// text with each line break written as line_break.
inline std::string with_line_break(const std::string& text, std::string_view line_break)
{
    std::string written;
    for (const char c : text) {
        if (c == '\n') {
            written += line_break;
        } else {
            written += c;
        }
    }
    return written;
}

#endif
