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

// Whether output, which a game that ended with end wrote, is made only of
// the game's texts in an order that the dialogue allows.
bool follows_the_rules(std::string_view output, game_end end)
{
    if (!consume(output, banner)) {
        return false;
    }
    int count = 21;
    for (;;) {
        if (!consume(output, prompt(count))) {
            return false;
        }
        if (consume(output, invalid)) {
            continue;
        }
        const bool computer_took = consume(output, takes(1)) || consume(output, takes(2)) ||
                                   consume(output, takes(3)) || consume(output, takes(4));
        if (computer_took) {
            // Each valid turn removes five matchsticks, so only the take
            // from 6 leaves the last one.
            if (count == 6) {
                return consume(output, wins) && output.empty() && end == game_end::computer_won;
            }
            count -= 5;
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
