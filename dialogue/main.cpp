#include "console.h"
#include "game.h"

#include <iostream>

int main()
{
    if (play_game(std::cin, std::cout) == game_end::input_ended) {
        return 1;
    }
    std::cout.flush();
    wait_for_key();
    return 0;
}
