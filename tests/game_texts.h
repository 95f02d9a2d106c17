#ifndef MATCHSTICKS_TESTS_GAME_TEXTS_H
#define MATCHSTICKS_TESTS_GAME_TEXTS_H

// The game's texts, to write the expected output of a test with.

#include <string>
#include <string_view>

constexpr const char* banner = "MATCHSTICK GAME\nOn each turn enter a value between 1 and 4\n";
constexpr const char* invalid = "Value entered is not valid ( Valid range: 1 =< Value >=4 )\n";
constexpr const char* wins = "Computer wins\n";
// What the game writes when the input ends at a prompt.
constexpr const char* ended = "\n";

inline std::string prompt(int remaining)
{
    return "Number of matchsticks remaining=" + std::to_string(remaining) + "\nEnter value:";
}

inline std::string takes(int computer_take)
{
    return "Computer takes " + std::to_string(computer_take) + " matchsticks\n";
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
