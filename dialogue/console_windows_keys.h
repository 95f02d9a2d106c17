#ifndef MATCHSTICKS_CONSOLE_WINDOWS_KEYS_H
#define MATCHSTICKS_CONSOLE_WINDOWS_KEYS_H

// Which of the Windows console's input events end the key wait.  Kept apart
// from the console API, in Windows' own codes, so that it can be tested on
// any system.

#include <cstdint>

struct console_input_event {
    std::uint16_t type; // KEY_EVENT, MOUSE_EVENT, FOCUS_EVENT, ...
    bool key_down;
    std::uint16_t virtual_key;
    char character; // what the key yields, or 0
};

constexpr std::uint16_t key_event_type = 0x0001; // KEY_EVENT

// Whether event ends the wait: a key that goes down and yields a character
// or is a function, cursor or editing key.  Key releases, other events, and
// Shift, Ctrl or Alt alone are passed over.
constexpr bool ends_key_wait(const console_input_event& event)
{
    if (event.type != key_event_type || !event.key_down) {
        return false;
    }
    if (event.character != 0) {
        return true;
    }
    const std::uint16_t key = event.virtual_key;
    const bool cursor_key = key >= 0x21 && key <= 0x28;   // VK_PRIOR to VK_DOWN: the pages, End, Home, arrows
    const bool editing_key = key == 0x2D || key == 0x2E;  // VK_INSERT, VK_DELETE
    const bool function_key = key >= 0x70 && key <= 0x87; // VK_F1 to VK_F24
    return cursor_key || editing_key || function_key;
}

#endif
