// A Windows program for the console tests: it writes the mode of its
// console's input, so that a test can compare the console's mode before,
// during and after the game in the same console.  Built for Windows alone.
// The mode stands between brackets: Wine's console writes a character at a
// time, so a reader must see where the mode ends.
//
// console_mode_probe --while program [argument...] writes the mode, runs
// the program in the same console, and writes the first other mode that
// the console takes while the program runs, such as its key wait's, or the
// same mode again if the program ends or 20 seconds pass first.  Two
// programs that write at once mix their characters on Wine's console, so
// it writes only before the program starts and once the mode has changed,
// when the program waits for a key and writes nothing.  It ends with the
// program's exit code.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Whether the mode was written out at once.
bool write_mode(DWORD mode)
{
    return std::printf("console input mode: [%#lx]\n", static_cast<unsigned long>(mode)) > 0 &&
           std::fflush(stdout) == 0;
}

int probe_while(HANDLE console, DWORD mode, const std::string& command_line)
{
    // CreateProcessA may write to the command line.
    std::vector<char> line(command_line.begin(), command_line.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program{};
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &program) ==
        FALSE) {
        std::puts("cannot start the program");
        return 1;
    }
    CloseHandle(program.hThread);
    DWORD now = mode;
    const ULONGLONG give_up = GetTickCount64() + 20000;
    // Every 10 ms, until the mode changes, the program ends or time is up.
    while (now == mode && GetTickCount64() < give_up && WaitForSingleObject(program.hProcess, 10) == WAIT_TIMEOUT) {
        if (GetConsoleMode(console, &now) == FALSE) {
            break;
        }
    }
    const bool written = write_mode(now);
    WaitForSingleObject(program.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(program.hProcess, &status);
    CloseHandle(program.hProcess);
    return written ? static_cast<int>(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, std::next(argv, argc));
    const HANDLE console = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || GetConsoleMode(console, &mode) == FALSE) {
        std::puts("console input mode: [none]");
        return 1;
    }
    int status = write_mode(mode) ? 0 : 1;
    if (status == 0 && arguments.size() > 2 && arguments[1] == "--while") {
        std::string command_line;
        for (auto argument = std::next(arguments.begin(), 2); argument != arguments.end(); ++argument) {
            command_line += (command_line.empty() ? "\"" : " \"") + *argument + '"';
        }
        status = probe_while(console, mode, command_line);
    }
    CloseHandle(console);
    return status;
}
