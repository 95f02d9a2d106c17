#include "console_posix_timeout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct timeout_case {
    const char* name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::chrono::microseconds timeout;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    long seconds;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    long microseconds;
};

void PrintTo(const timeout_case& c, std::ostream* out)
{
    *out << c.name;
}

class select_timeout : public testing::TestWithParam<timeout_case> {};

// macOS and the BSDs fail select() with EINVAL where the microseconds reach
// a whole second; Linux takes them.
TEST_P(select_timeout, holds_whole_seconds_and_microseconds_below_one_second)
{
    const timeval time = as_timeval(GetParam().timeout);
    EXPECT_EQ(time.tv_sec, GetParam().seconds);
    EXPECT_EQ(time.tv_usec, GetParam().microseconds);
}

INSTANTIATE_TEST_SUITE_P(key_wait, select_timeout,
                         testing::Values(timeout_case{"zero", 0ms, 0, 0},
                                         timeout_case{"hundred_milliseconds", 100ms, 0, 100'000},
                                         timeout_case{"just_below_a_second", 999ms, 0, 999'000},
                                         timeout_case{"one_microsecond_below_a_second", 999'999us, 0, 999'999},
                                         timeout_case{"one_second", 1s, 1, 0},
                                         timeout_case{"two_and_a_half_seconds", 2500ms, 2, 500'000}),
                         [](const testing::TestParamInfo<timeout_case>& info) { return std::string(info.param.name); });

// A terminal whose input comes in pieces, each at its time, on a clock of
// its own: a wait moves the clock on, as far as the next piece or the wait's
// time-out, and nothing else takes time.  So the key's gap is tested with
// none of the machine's load in it.
class terminal_on_a_clock {
  public:
    struct piece {
        std::chrono::milliseconds at;
        std::string bytes;
    };

    explicit terminal_on_a_clock(std::vector<piece> pieces) : pieces(std::move(pieces)) {}

    // As select() on the terminal.
    int wait(std::chrono::milliseconds timeout)
    {
        if (next < pieces.size() && pieces[next].at <= now + timeout) {
            now = std::max(now, pieces[next].at);
            return 1;
        }
        now += timeout;
        return 0;
    }

    // As read() from the terminal: all that has come.
    bool read()
    {
        for (; next < pieces.size() && pieces[next].at <= now; ++next) {
            read_bytes += pieces[next].bytes;
        }
        return true;
    }

    // All that was read.
    [[nodiscard]] const std::string& taken() const
    {
        return read_bytes;
    }

  private:
    std::string read_bytes;
    std::vector<piece> pieces;
    std::size_t next = 0;
    std::chrono::milliseconds now{0};
};

struct key_case {
    const char* name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::vector<terminal_on_a_clock::piece> pieces;
    // What the key wait takes as one key.
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string key;
};

void PrintTo(const key_case& c, std::ostream* out)
{
    *out << c.name;
}

class key_read : public testing::TestWithParam<key_case> {};

TEST_P(key_read, takes_the_bytes_that_follow_each_other_within_the_key_gap)
{
    terminal_on_a_clock terminal(GetParam().pieces);
    read_key([&](std::chrono::milliseconds timeout) { return terminal.wait(timeout); },
             [&] { return terminal.read(); });
    EXPECT_EQ(terminal.taken(), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    key_wait, key_read,
    testing::Values(key_case{"letter", {{0ms, "x"}}, "x"}, key_case{"f5_at_once", {{0ms, "\x1b[15~"}}, "\x1b[15~"},
                    // An arrow key or F5 over a slow connection: the rest of
                    // it would reach the shell after the game.
                    key_case{"cursor_up_split_by_a_slow_connection", {{0ms, "\x1b"}, {30ms, "[A"}}, "\x1b[A"},
                    key_case{"f5_in_three_pieces", {{0ms, "\x1b"}, {30ms, "[15"}, {60ms, "~"}}, "\x1b[15~"},
                    // A key pressed after it is another key.
                    key_case{"a_second_key_a_moment_later", {{0ms, "x"}, {200ms, "y"}}, "x"},
                    key_case{"a_second_key_after_a_slow_first", {{0ms, "\x1b"}, {30ms, "[A"}, {230ms, "y"}}, "\x1b[A"}),
    [](const testing::TestParamInfo<key_case>& info) { return std::string(info.param.name); });

} // namespace
