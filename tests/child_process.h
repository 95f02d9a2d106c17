#ifndef MATCHSTICKS_TESTS_CHILD_PROCESS_H
#define MATCHSTICKS_TESTS_CHILD_PROCESS_H

// Runs the built game as a child process, the way a user meets it.  Every
// wait has a time-out, so that a game that hangs fails its test instead.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// A job of a shell's at a terminal: the program runs in a process group of
// its own in the terminal's foreground, and its parent, in the terminal's
// session as a shell is, stands in for the shell.  Like a shell's own, the
// stand-in takes the terminal back while the job is stopped, and leaves
// the terminal's mode alone.
struct job {
    pid_t program = -1;
    pid_t shell = -1;
    // Each change of the program's state, as the shell's wait status of it.
    int reports = -1;
    int requests = -1;
};

// Starts command as a job at terminal, which becomes the controlling
// terminal of a new session and the job's standard streams.  With
// sigtstp_ignored, the program starts with SIGTSTP ignored, as a parent
// that ignores it leaves it.
job start_job(std::vector<std::string> command, int terminal, bool sigtstp_ignored = false);

// The job's next wait status: stopped, continued or ended; nothing if the
// program's state does not change within timeout.
std::optional<int> next_job_status(const job& job, std::chrono::milliseconds timeout = child_timeout);

// Has the shell put the job in the foreground and continue it, as fg does;
// false if the shell cannot be asked.
bool continue_in_foreground(const job& job);

// Kills the program if it is still running, and ends the shell.
void end_job(const job& job);

// The child's wait status once it has ended, or nothing if it is still
// running after timeout; it is then killed.
std::optional<int> wait_for_exit(pid_t child, std::chrono::milliseconds timeout = child_timeout);

// Whether the process has ended; a child of the test's is not reaped.
bool has_ended(pid_t process);

// Whether the child is still running after waiting for duration.
bool still_running_after(pid_t child, std::chrono::milliseconds duration);

// Whether fd has something to read, or has ended, within timeout: 1 if so,
// 0 if not, -1 on an error.  For a terminal, what was written to it counts
// once it can be read, not before.
int wait_for_input(int fd, std::chrono::milliseconds timeout);

// Asks every few milliseconds until done() holds or timeout has passed;
// returns done().
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = child_timeout);

// Appends what fd gives to text until done(text) holds, fd ends, or timeout
// has passed and fd holds nothing more; returns done(text).
bool read_until(int fd, std::string& text, const std::function<bool(const std::string&)>& done,
                std::chrono::milliseconds timeout = child_timeout);

// How what a program has shown compares with what a test expects of it.
enum class shown_so_far {
    part,  // the start of what is expected, and no more yet
    all,   // all that is expected, and maybe more after it
    wrong, // something else
};

shown_so_far compare_shown(std::string_view expected, std::string_view shown);

// Where shown first differs from expected, both in full, with line breaks
// and control characters made visible: for a failed test's message.
std::string difference(std::string_view expected, std::string_view shown);

// Appends what fd gives to text until judge(text) is all or wrong, or fd
// ends, or ended() holds and fd then stays quiet for a moment, or timeout
// has passed; returns judge(text).  So a program that shows something
// wrong, or ends short of what is expected, fails the wait at once; the
// time-out guards only against one that neither writes nor ends.
shown_so_far read_while_expected(int fd, std::string& text,
                                 const std::function<shown_so_far(const std::string&)>& judge,
                                 const std::function<bool()>& ended, std::chrono::milliseconds timeout = child_timeout);

#endif
