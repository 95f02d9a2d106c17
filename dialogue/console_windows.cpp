// The key wait on Windows, read from the console's input events.

#include "console.h"
#include "console_windows_keys.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

bool ends_key_wait(const INPUT_RECORD& record)
{
    console_input_event event{record.EventType, false, 0, 0};
    if (record.EventType == KEY_EVENT) {
        // The record is a union, and EventType says which member holds.
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent; // NOLINT(cppcoreguidelines-pro-type-union-access)
        event.key_down = key.bKeyDown != FALSE;
        event.virtual_key = key.wVirtualKeyCode;
        event.character = key.uChar.AsciiChar; // NOLINT(cppcoreguidelines-pro-type-union-access)
    }
    return ends_key_wait(event);
}

} // namespace

void wait_for_key()
{
    // The console itself, also where standard input is redirected.
    const HANDLE console = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD saved_mode = 0;
    // With no mode at all there is no line editing and no echo, and Ctrl+C
    // is an ordinary key.
    if (GetConsoleMode(console, &saved_mode) != FALSE && SetConsoleMode(console, 0) != FALSE) {
        INPUT_RECORD record{};
        DWORD count = 0;
        while (ReadConsoleInputA(console, &record, 1, &count) != FALSE) {
            if (count == 1 && ends_key_wait(record)) {
                break;
            }
        }
        SetConsoleMode(console, saved_mode);
    }
    CloseHandle(console);
}
