// Plays one game with arbitrary bytes as the player's input, and checks that
// the output follows the dialogue's rules whatever the input was.

#include "game.h"
#include "game_texts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace {

bool consume(std::string_view& rest, std::string_view text)
{
    if (rest.substr(0, text.size()) != text) {
        return false;
    }
    rest.remove_prefix(text.size());
    return true;
}

// A count or take as the game writes it: plain decimal, no sign, no zero
// in front.
bool consume_number(std::string_view& rest, int& number)
{
    std::size_t digits = 0;
    number = 0;
    while (digits < rest.size() && digits < 3 && rest[digits] >= '0' && rest[digits] <= '9') {
        number = number * 10 + (rest[digits] - '0');
        ++digits;
    }
    if (digits == 0 || (rest[0] == '0' && digits > 1)) {
        return false;
    }
    rest.remove_prefix(digits);
    return true;
}

// Whether output, which a game that ended with end wrote, is made only of
// the game's texts in an order that the dialogue allows.
bool follows_the_rules(std::string_view output, game_end end)
{
    if (!consume(output, banner)) {
        return false;
    }
    int expected_count = 21;
    for (;;) {
        int count = 0;
        if (!consume(output, "Number of matchsticks remaining=") || !consume_number(output, count) ||
            !consume(output, "\nEnter value:") || count != expected_count) {
            return false;
        }
        if (consume(output, invalid)) {
            continue;
        }
        int computer_take = 0;
        if (consume(output, "Computer takes ")) {
            if (!consume_number(output, computer_take) || !consume(output, " matchsticks\n") || computer_take < 1 ||
                computer_take > 4) {
                return false;
            }
            // Each valid turn removes five matchsticks, so only the take
            // from 6 leaves the last one.
            if (count == 6) {
                return consume(output, wins) && output.empty() && end == game_end::computer_won;
            }
            expected_count = count - 5;
            continue;
        }
        return output == ended && end == game_end::input_ended;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // libFuzzer hands the input over as a pointer and a size.
    std::istringstream in(std::string(data, data + size)); // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    std::ostringstream out;
    const game_end end = play_game(in, out);
    if (!follows_the_rules(out.str(), end)) {
        std::abort();
    }
    return 0;
}
