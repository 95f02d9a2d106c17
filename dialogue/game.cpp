#include "game.h"

#include "move_search.h"
#include "read_number.h"

#include <cstdint>

game_end play_game(std::istream& in, std::ostream& out)
{
    out << "MATCHSTICK GAME\nOn each turn enter a value between 1 and 4\n";
    std::int32_t remaining = 21;
    std::int32_t player_take = 0;
    for (;;) {
        out << "Number of matchsticks remaining=" << remaining << "\nEnter value:";
        const read_status read = read_whole_number(in, player_take);
        if (read == read_status::end_of_input) {
            // Leaves the shell's prompt on a line of its own.
            out << '\n';
            return game_end::input_ended;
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
            return game_end::computer_won;
        }
    }
}
