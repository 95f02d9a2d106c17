// The key wait on POSIX terminals.

#include "console.h"
#include "console_posix_timeout.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <initializer_list>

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

sigset_t signal_set(std::initializer_list<int> signals)
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : signals) {
        sigaddset(&set, signal);
    }
    return set;
}

// The signals that the wait holds back and looks for: the ending ones, the
// request to stop (SIGTSTP) and the news of being continued (SIGCONT), which
// stays pending while it is held back.
sigset_t held_signals()
{
    sigset_t set = signal_set({SIGTSTP, SIGCONT});
    for (const int signal : ending_signals) {
        sigaddset(&set, signal);
    }
    return set;
}

bool ending_signal_in(const sigset_t& signals)
{
    return std::any_of(ending_signals.begin(), ending_signals.end(),
                       [&](int signal) { return sigismember(&signals, signal) == 1; });
}

// Stops the program as a pending SIGTSTP asks, by letting it take effect,
// and returns once the program is continued.  Where job control does not
// stop the program, it returns at once.
void stop_as_asked()
{
    const sigset_t stop = signal_set({SIGTSTP});
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
}

// Takes the pending SIGCONT, so that it is seen once.
void take_continue_signal()
{
    const sigset_t cont = signal_set({SIGCONT});
    int signal = 0;
    sigwait(&cont, &signal);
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
    timeval time_left = as_timeval(timeout);
    return select(tty + 1, &readable, nullptr, nullptr, &time_left);
}

// The terminal's mode before the wait, and the wait's own.
struct terminal_modes {
    termios before;
    termios waiting;
};

// Waits until a key is pressed and reads all the bytes it sends, or until an
// ending signal is held back, or until the terminal can no longer be read.
// The terminal is in the wait's mode, except while the program is stopped:
// then it is in the mode that it had before.
void read_one_key(int tty, const terminal_modes& modes)
{
    // Whether the terminal may be out of the wait's mode: given back for a
    // stop, or, after a stop from outside (by SIGSTOP, say), in whatever
    // mode the shell set meanwhile.
    bool mode_left = false;
    for (;;) {
        sigset_t pending;
        if (sigpending(&pending) != 0 || ending_signal_in(pending)) {
            return;
        }
        if (sigismember(&pending, SIGCONT) == 1) {
            take_continue_signal();
            mode_left = true;
        }
        // Continued, or never stopped, the wait goes on in its own mode.  In
        // the background, this stops the program again until it is in the
        // foreground.
        if (mode_left) {
            tcsetattr(tty, TCSANOW, &modes.waiting);
            mode_left = false;
        }
        if (sigismember(&pending, SIGTSTP) == 1) {
            tcsetattr(tty, TCSANOW, &modes.before);
            stop_as_asked();
            // Once continued, SIGCONT is pending on the next turn.
            mode_left = true;
            continue;
        }
        const int ready = wait_for_input(tty, signal_check);
        if (ready > 0) {
            break;
        }
        if (ready < 0 && errno != EINTR) {
            return;
        }
    }
    read_key([tty](std::chrono::milliseconds timeout) { return wait_for_input(tty, timeout); },
             [tty] {
                 // Enough for the longest escape sequence that a key sends.
                 std::array<char, 64> bytes{};
                 return read(tty, bytes.data(), bytes.size()) > 0;
             });
}

} // namespace

void wait_for_key()
{
    const int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        return;
    }
    terminal_modes modes{};
    if (tcgetattr(tty, &modes.before) != 0) {
        close(tty);
        return;
    }
    const sigset_t held = held_signals();
    sigset_t previous_mask;
    sigprocmask(SIG_BLOCK, &held, &previous_mask);

    // No line editing, no echo, and no keys with a meaning of their own to
    // the terminal (Ctrl+C, Ctrl+Z, Ctrl+\, Ctrl+S, Ctrl+V, ...).
    modes.waiting = modes.before;
    modes.waiting.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    modes.waiting.c_iflag &= ~static_cast<tcflag_t>(IXON);
    modes.waiting.c_cc[VMIN] = 1;
    modes.waiting.c_cc[VTIME] = 0;
    if (tcsetattr(tty, TCSANOW, &modes.waiting) == 0) {
        read_one_key(tty, modes);
        // Flushing drops whatever the key sent that was not read yet, so
        // nothing of it reaches the shell.
        tcsetattr(tty, TCSAFLUSH, &modes.before);
    }
    close(tty);
    // A signal held back during the wait takes effect here.
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
}
