#ifndef MATCHSTICKS_GAME_H
#define MATCHSTICKS_GAME_H

#include <istream>
#include <ostream>

enum class game_end {
    computer_won,
    input_ended,
};

// Plays one game of matchsticks: the player's takes are read from in, and
// the banner, prompts and reports are written to out.
game_end play_game(std::istream& in, std::ostream& out);

#endif
