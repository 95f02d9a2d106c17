#ifndef MATCHSTICKS_GAME_H
#define MATCHSTICKS_GAME_H

#include <istream>
#include <ostream>

enum class game_end {
    computer_won,
    input_ended,
    output_failed,
};

// Plays one game of matchsticks: the player's takes are read from in, and
// the banner, prompts and reports are written to out.  The game stops as
// soon as out can no longer be written.
game_end play_game(std::istream& in, std::ostream& out);

#endif
