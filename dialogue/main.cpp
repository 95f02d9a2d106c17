#include "console.h"
#include "game.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

// Exit statuses besides 0, the computer's win.
constexpr int input_ended_status = 1;
constexpr int output_failed_status = 2;

} // namespace

int main()
{
    const game_end end = play_game(std::cin, std::cout);
    if (end == game_end::output_failed) {
        // The failed write left its reason in errno.
        const int error = errno;
        std::cerr << "matchsticks: cannot write the game's output: " << std::strerror(error) << '\n';
        return output_failed_status;
    }
    if (end == game_end::input_ended) {
        return input_ended_status;
    }
    wait_for_key();
    return 0;
}
