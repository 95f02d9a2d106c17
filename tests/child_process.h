#ifndef MATCHSTICKS_TESTS_CHILD_PROCESS_H
#define MATCHSTICKS_TESTS_CHILD_PROCESS_H

// Runs the built game as a child process, the way a user meets it.  Every
// wait has a time-out, so that a game that hangs fails its test instead.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds child_timeout = 30s;

// A standard stream that the child finds closed.
constexpr int closed_stream = -1;

struct child_setup {
    // The child's standard input, output and error.
    int in = closed_stream;
    int out = closed_stream;
    int err = closed_stream;
    // With terminal set, in must be a terminal, which then becomes the
    // child's controlling terminal; otherwise it has none.
    bool terminal = false;
    // As a parent that ignores SIGPIPE leaves it ignored in its children;
    // otherwise the child starts with its default action.
    bool sigpipe_ignored = false;
};

// Starts command, its program first, in a session of its own.
pid_t start_program(std::vector<std::string> command, const child_setup& setup);

// The child's wait status once it has ended, or nothing if it is still
// running after timeout; it is then killed.
std::optional<int> wait_for_exit(pid_t child, std::chrono::milliseconds timeout = child_timeout);

// Whether the child is still running after waiting for duration.
bool still_running_after(pid_t child, std::chrono::milliseconds duration);

// Appends what fd gives to text until done(text) holds, fd ends, or timeout
// has passed; returns done(text).
bool read_until(int fd, std::string& text, const std::function<bool(const std::string&)>& done,
                std::chrono::milliseconds timeout = child_timeout);

#endif
