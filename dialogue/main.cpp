#include "console.h"
#include "game.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <system_error>

namespace {

// Exit statuses besides 0, the computer's win.
constexpr int input_ended_status = 1;
constexpr int input_output_failed_status = 2;

int failed(const char* what, int error)
{
    std::cerr << "matchsticks: cannot " << what << ": " << std::generic_category().message(error) << '\n';
    return input_output_failed_status;
}

} // namespace

int main()
{
    const game_end end = play_game(std::cin, std::cout);
    // A failed read or write left its reason here.
    const int error = errno;
    if (end == game_end::output_failed) {
        return failed("write the game's output", error);
    }
    if (end == game_end::input_ended) {
        // std::cin reads through the C library's stdin, whose error flag
        // tells a read that failed from the end of the input.
        if (std::ferror(stdin) != 0) {
            return failed("read the game's input", error);
        }
        return input_ended_status;
    }
    wait_for_key();
    return 0;
}
