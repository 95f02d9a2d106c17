#include "game.h"

#include "move_search.h"
#include "read_number.h"

#include <cstdint>

namespace {

// Whether all that was written so far has reached out.  It is checked
// before every wait for input and at the end, so that a game whose output
// is lost stops at once instead of playing on unseen.
bool written(std::ostream& out)
{
    return static_cast<bool>(out.flush());
}

} // namespace

game_end play_game(std::istream& in, std::ostream& out)
{
    out << "MATCHSTICK GAME\nOn each turn enter a value between 1 and 4\n";
    std::int32_t remaining = 21;
    std::int32_t player_take = 0;
    for (;;) {
        out << "Number of matchsticks remaining=" << remaining << "\nEnter value:";
        if (!written(out)) {
            return game_end::output_failed;
        }
        const read_status read = read_whole_number(in, player_take);
        if (read == read_status::end_of_input) {
            // Leaves the shell's prompt on a line of its own.
            out << '\n';
            return written(out) ? game_end::input_ended : game_end::output_failed;
        }
        if (read == read_status::not_a_number || player_take < 1 || player_take > 4) {
            out << "Value entered is not valid ( Valid range: 1 =< Value >=4 )\n";
            continue;
        }
        remaining -= player_take;
        const std::int32_t computer_take = computer_move(remaining);
        remaining -= computer_take;
        out << "Computer takes " << computer_take << " matchsticks\n";
        if (remaining == 1) {
            out << "Computer wins\n";
            return written(out) ? game_end::computer_won : game_end::output_failed;
        }
    }
}
