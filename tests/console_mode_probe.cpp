// A Windows program for the console tests: it writes the mode of its
// console's input, so that a test can compare the console's mode before and
// after the game in the same console.  Built for Windows alone.  The mode
// stands between brackets: Wine's console writes a character at a time, so
// a reader must see where the mode ends.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

int main()
{
    const HANDLE console = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || GetConsoleMode(console, &mode) == FALSE) {
        std::puts("console input mode: [none]");
        return 1;
    }
    CloseHandle(console);
    std::printf("console input mode: [%#lx]\n", static_cast<unsigned long>(mode));
    return 0;
}
