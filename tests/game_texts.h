#ifndef MATCHSTICKS_TESTS_GAME_TEXTS_H
#define MATCHSTICKS_TESTS_GAME_TEXTS_H

// The game's texts, as the documented game has them, to write the expected
// output of a test with.

#include "documented_game.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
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

namespace game_text_sources {

// A text of the game as a test writes it: before, a count if counted, and
// after, from the given line of the documented game.
struct text_at_line {
    int line;
    std::string_view before;
    bool counted = false;
    std::string_view after = {};
};

// Where the text matches expected from start, its end; else npos.
inline std::size_t end_of_text(std::string_view expected, std::size_t start, const text_at_line& text)
{
    if (expected.substr(start, text.before.size()) != text.before) {
        return std::string_view::npos;
    }
    std::size_t end = start + text.before.size();
    if (text.counted) {
        const std::size_t digits = end;
        while (end < expected.size() && std::isdigit(static_cast<unsigned char>(expected[end])) != 0) {
            ++end;
        }
        if (end == digits) {
            return std::string_view::npos;
        }
    }
    if (expected.substr(end, text.after.size()) != text.after) {
        return std::string_view::npos;
    }
    return end + text.after.size();
}

// Line number of the documented game, as at a terminal.
inline std::string_view documented_line(int number)
{
    std::string_view text = documented_game_at_a_terminal;
    for (int line = 1; line < number; ++line) {
        text.remove_prefix(std::min(text.size(), text.find('\n') + 1));
    }
    return text.substr(0, text.find('\n'));
}

} // namespace game_text_sources

// Where expected, a text that a test writes with the game's texts, first
// differs from shown, the source of what was expected there: the line of
// the documented game that it is taken from, or the test itself, which
// wrote it, as it does what the player types.  Line breaks may be CR LF.
inline std::string source_of_difference(std::string_view expected_text, std::string_view shown)
{
    using game_text_sources::text_at_line;
    const auto differs_at = static_cast<std::size_t>(
        std::mismatch(expected_text.begin(), expected_text.end(), shown.begin(), shown.end()).first -
        expected_text.begin());
    // The texts have LF alone.
    std::string expected;
    std::size_t at = differs_at;
    for (std::size_t i = 0; i < expected_text.size(); ++i) {
        if (expected_text.substr(i, 2) == "\r\n") {
            at -= i < differs_at ? 1 : 0;
            continue;
        }
        expected += expected_text[i];
    }
    const std::string_view banner_text = banner;
    const std::size_t banner_break = banner_text.find('\n') + 1;
    const std::string_view prompt_end = std::string_view(prompt_after_count).substr(1);
    const std::array texts{
        text_at_line{banner_line, banner_text.substr(0, banner_break)},
        text_at_line{banner_line + 1, banner_text.substr(banner_break)},
        text_at_line{prompt_line, prompt_before_count, true, "\n"},
        text_at_line{prompt_line + 1, prompt_end},
        text_at_line{take_line, take_before_count, true, take_after_count},
        text_at_line{invalid_line, invalid},
        text_at_line{wins_line, wins},
    };
    for (std::size_t start = 0; start <= std::min(at, expected.size()); ++start) {
        for (const text_at_line& text : texts) {
            const std::size_t end = game_text_sources::end_of_text(expected, start, text);
            if (end != std::string_view::npos && at < end) {
                return std::string("expected ") + documented_game_file + ":" + std::to_string(text.line) + ": " +
                       std::string(game_text_sources::documented_line(text.line));
            }
        }
    }
    return std::string("expected what the test writes itself, not a text of ") + documented_game_file;
}

// Where written first differs from expected, in a few lines: the line of
// each, and the source of what was expected there; empty if they are the
// same.
inline std::string first_difference(std::string_view expected, std::string_view written)
{
    if (written == expected) {
        return {};
    }
    const auto at = static_cast<std::size_t>(
        std::mismatch(expected.begin(), expected.end(), written.begin(), written.end()).first - expected.begin());
    const std::size_t start = at == 0 ? 0 : expected.rfind('\n', at - 1) + 1;
    const auto line_of = [start](std::string_view text) {
        const std::string_view rest = text.substr(std::min(start, text.size()));
        return "\"" + std::string(rest.substr(0, rest.find('\n'))) + "\"" +
               (rest.find('\n') == std::string_view::npos ? " (the end)" : "");
    };
    const auto line = std::count(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(start), '\n') + 1;
    return "the output differs from what was expected at its line " + std::to_string(line) +
           ":\n  expected: " + line_of(expected) + "\n  written:  " + line_of(written) + "\n" +
           source_of_difference(expected, written) + "\n";
}

#endif
