#include "console_windows_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct key_wait_case {
    const char* name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    console_input_event event;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    bool ends_the_wait;
};

void PrintTo(const key_wait_case& c, std::ostream* out)
{
    *out << c.name;
}

// Windows' codes for the events other than keys.
constexpr std::uint16_t mouse_event_type = 0x0002;
constexpr std::uint16_t size_event_type = 0x0004;
constexpr std::uint16_t menu_event_type = 0x0008;
constexpr std::uint16_t focus_event_type = 0x0010;

console_input_event pressed(std::uint16_t virtual_key, char character = 0)
{
    return {key_event_type, true, virtual_key, character};
}

console_input_event released(std::uint16_t virtual_key, char character = 0)
{
    return {key_event_type, false, virtual_key, character};
}

class console_event : public testing::TestWithParam<key_wait_case> {};

TEST_P(console_event, ends_the_key_wait_only_for_a_key_that_goes_down)
{
    EXPECT_EQ(ends_key_wait(GetParam().event), GetParam().ends_the_wait);
}

INSTANTIATE_TEST_SUITE_P(
    windows, console_event,
    testing::Values(
        // Keys that yield a character, control characters included.
        key_wait_case{"letter", pressed(0x41, 'a'), true}, key_wait_case{"space", pressed(0x20, ' '), true},
        key_wait_case{"enter", pressed(0x0D, '\r'), true}, key_wait_case{"ctrl_c", pressed(0x43, '\x03'), true},
        key_wait_case{"escape", pressed(0x1B, '\x1b'), true},
        key_wait_case{"character_beyond_ascii", pressed(0xDE, '\xe4'), true},
        // Cursor and editing keys, which yield no character.
        key_wait_case{"page_up", pressed(0x21), true}, key_wait_case{"page_down", pressed(0x22), true},
        key_wait_case{"end", pressed(0x23), true}, key_wait_case{"home", pressed(0x24), true},
        key_wait_case{"left", pressed(0x25), true}, key_wait_case{"up", pressed(0x26), true},
        key_wait_case{"right", pressed(0x27), true}, key_wait_case{"down", pressed(0x28), true},
        key_wait_case{"insert", pressed(0x2D), true}, key_wait_case{"delete", pressed(0x2E), true},
        // Keys alone that neither yield a character nor move or edit.
        key_wait_case{"shift", pressed(0x10), false}, key_wait_case{"ctrl", pressed(0x11), false},
        key_wait_case{"alt", pressed(0x12), false}, key_wait_case{"caps_lock", pressed(0x14), false},
        key_wait_case{"windows_key", pressed(0x5B), false}, key_wait_case{"select", pressed(0x29), false},
        key_wait_case{"print_screen", pressed(0x2C), false}, key_wait_case{"after_f24", pressed(0x88), false},
        // Releases, and events that are no keys.
        key_wait_case{"letter_released", released(0x41, 'a'), false},
        key_wait_case{"home_released", released(0x24), false}, key_wait_case{"f5_released", released(0x74), false},
        key_wait_case{"mouse", {mouse_event_type, false, 0, 0}, false},
        key_wait_case{"window_size", {size_event_type, false, 0, 0}, false},
        key_wait_case{"menu", {menu_event_type, false, 0, 0}, false},
        key_wait_case{"focus", {focus_event_type, false, 0, 0}, false},
        // Another event whose unused fields look like a key going down.
        key_wait_case{"mouse_with_stray_fields", {mouse_event_type, true, 0x41, 'a'}, false}),
    [](const testing::TestParamInfo<key_wait_case>& info) { return std::string(info.param.name); });

TEST(console_event, ends_the_key_wait_for_every_function_key)
{
    for (int number = 1; number <= 24; ++number) {
        const auto virtual_key = static_cast<std::uint16_t>(0x70 + number - 1);
        EXPECT_TRUE(ends_key_wait(pressed(virtual_key))) << "F" << number;
    }
}

} // namespace
