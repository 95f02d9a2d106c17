#include "console_posix_timeout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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

} // namespace
