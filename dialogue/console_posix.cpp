// The key wait on POSIX terminals.

#include "console.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Signals from outside that end the program.  During the wait they are held
// back, so that the terminal's mode is restored before one takes effect.
constexpr std::array<int, 4> ending_signals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// How often the wait looks for a held-back signal.
constexpr std::chrono::milliseconds signal_check{100};

// The bytes of one key (an escape sequence, say) arrive together; a gap
// longer than this ends the key.
constexpr std::chrono::milliseconds key_gap{50};

sigset_t signal_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : ending_signals) {
        sigaddset(&set, signal);
    }
    return set;
}

bool ending_signal_pending()
{
    sigset_t pending;
    if (sigpending(&pending) != 0) {
        return false;
    }
    return std::any_of(ending_signals.begin(), ending_signals.end(),
                       [&pending](int signal) { return sigismember(&pending, signal) == 1; });
}

// Whether the terminal has input, or has hung up, within timeout; -1 on an
// error.  Not poll(): on macOS it does not support terminals.
int wait_for_input(int tty, std::chrono::milliseconds timeout)
{
    if (tty >= FD_SETSIZE) {
        return -1;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(tty, &readable);
    timeval time_left{0, static_cast<suseconds_t>(std::chrono::microseconds(timeout).count())};
    return select(tty + 1, &readable, nullptr, nullptr, &time_left);
}

// Waits until a key is pressed and reads all the bytes it sends, or until an
// ending signal is held back, or until the terminal can no longer be read.
void read_one_key(int tty)
{
    for (;;) {
        if (ending_signal_pending()) {
            return;
        }
        const int ready = wait_for_input(tty, signal_check);
        if (ready > 0) {
            break;
        }
        if (ready < 0 && errno != EINTR) {
            return;
        }
    }
    // Enough for the longest escape sequence that a key sends.
    std::array<char, 64> bytes{};
    if (read(tty, bytes.data(), bytes.size()) <= 0) {
        return;
    }
    while (wait_for_input(tty, key_gap) > 0) {
        if (read(tty, bytes.data(), bytes.size()) <= 0) {
            return;
        }
    }
}

} // namespace

void wait_for_key()
{
    const int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        return;
    }
    termios saved{};
    if (tcgetattr(tty, &saved) != 0) {
        close(tty);
        return;
    }
    const sigset_t held = signal_set();
    sigset_t previous_mask;
    sigprocmask(SIG_BLOCK, &held, &previous_mask);

    // No line editing, no echo, and no keys with a meaning of their own to
    // the terminal (Ctrl+C, Ctrl+Z, Ctrl+\, Ctrl+S, Ctrl+V, ...).
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(tty, TCSANOW, &raw) == 0) {
        read_one_key(tty);
        // Flushing drops whatever the key sent that was not read yet, so
        // nothing of it reaches the shell.
        tcsetattr(tty, TCSAFLUSH, &saved);
    }
    close(tty);
    // A signal held back during the wait takes effect here.
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
}
