// The game in a web page.  The page (page.js) starts each game with
// play_matchsticks(), and its terminal is the game's console: the game reads
// the lines typed there and writes to it, and a read that finds no line
// waits, by Asyncify, until the page has one.

#include "console.h"
#include "game.h"

#include <emscripten/emscripten.h>

#include <array>
#include <istream>
#include <iterator>
#include <ostream>
#include <streambuf>

// Waits until the page has input, copies at most size bytes of it to buffer
// and returns how many it copied: none at the end of the input.
EM_ASYNC_JS(int, read_from_page, (char* buffer, int size), {
    const input = await Module.read_input(size);
    HEAPU8.set(input, buffer);
    return input.length;
});

EM_JS(void, write_to_page, (const char* text, int length), {
    // A copy: the page's terminal writes it later.
    Module.write_output(HEAPU8.slice(text, text + length));
});

EM_JS(void, tell_page_game_over, (), { Module.game_over(); });

namespace {

// Buffered as a terminal's lines are: each read takes what the page has.
class page_input : public std::streambuf {
    int_type underflow() override
    {
        const int count = read_from_page(buffer.data(), static_cast<int>(buffer.size()));
        if (count == 0) {
            return traits_type::eof();
        }
        setg(buffer.data(), buffer.data(), std::next(buffer.data(), count));
        return traits_type::to_int_type(buffer[0]);
    }

    std::array<char, 256> buffer{};
};

// Unbuffered: the page's terminal gathers what it is given.
class page_output : public std::streambuf {
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char character = traits_type::to_char_type(c);
            write_to_page(&character, 1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize length) override
    {
        write_to_page(text, static_cast<int>(length));
        return length;
    }
};

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void play_matchsticks()
{
    page_input input;
    page_output output;
    std::istream in(&input);
    std::ostream out(&output);
    if (play_game(in, out) == game_end::computer_won) {
        wait_for_key();
    }
    tell_page_game_over();
}
