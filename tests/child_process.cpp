#include "child_process.h"
#include "console_posix_timeout.h"
#include "game_texts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

// Not poll(): on macOS it does not support terminals.
int wait_for_input(int fd, std::chrono::milliseconds timeout)
{
    if (fd < 0 || fd >= FD_SETSIZE) {
        return -1;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval time_left = as_timeval(timeout);
    return select(fd + 1, &readable, nullptr, nullptr, &time_left);
}

namespace {

void set_stream(int fd, int stream)
{
    if (fd == closed_stream) {
        close(stream);
    } else {
        dup2(fd, stream);
    }
}

std::vector<char*> argument_vector(std::vector<std::string>& command)
{
    std::vector<char*> argv(command.size() + 1, nullptr);
    std::transform(command.begin(), command.end(), argv.begin(), [](std::string& word) { return word.data(); });
    return argv;
}

// The signals that a child may start with ignored, as its parent left them.
struct ignored_signals {
    bool sigpipe = false;
    bool sigtstp = false;
};

// Starts the program with the signal mask and dispositions that a shell
// gives it, the streams already set.
[[noreturn]] void exec_program(const std::vector<char*>& argv, ignored_signals ignored)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : {SIGTTOU, SIGTTIN}) {
        if (std::signal(signal, SIG_DFL) == SIG_ERR) {
            _exit(126);
        }
    }
    if (std::signal(SIGPIPE, ignored.sigpipe ? SIG_IGN : SIG_DFL) == SIG_ERR ||
        std::signal(SIGTSTP, ignored.sigtstp ? SIG_IGN : SIG_DFL) == SIG_ERR) {
        _exit(126);
    }
    // A game ended by SIGQUIT leaves no core file behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (int fd = STDERR_FILENO + 1; fd < 256; ++fd) {
        close(fd);
    }
    execv(argv[0], argv.data());
    _exit(127);
}

constexpr char foreground_request = 'f';

// What the shell of a job works with: the terminal, and its pipes to the test.
struct shell_streams {
    int terminal;
    int reports;
    int requests;
};

// The shell's part, in the job's session: reports each change of the
// program's state, and does what the test asks.  It ends when the program
// has ended, or when the test asks no more.
[[noreturn]] void act_as_shell(pid_t program, const shell_streams& streams)
{
    for (;;) {
        int status = 0;
        if (waitpid(program, &status, WNOHANG | WUNTRACED | WCONTINUED) == program) {
            if (WIFSTOPPED(status)) {
                tcsetpgrp(streams.terminal, getpgrp());
            }
            if (write(streams.reports, &status, sizeof status) != sizeof status || WIFEXITED(status) ||
                WIFSIGNALED(status)) {
                _exit(0);
            }
        }
        if (wait_for_input(streams.requests, 5ms) <= 0) {
            continue;
        }
        char asked = 0;
        if (read(streams.requests, &asked, 1) != 1) {
            kill(program, SIGKILL);
            waitpid(program, &status, 0);
            _exit(0);
        }
        if (asked == foreground_request) {
            tcsetpgrp(streams.terminal, program);
            kill(-program, SIGCONT);
        }
    }
}

} // namespace

job start_job(std::vector<std::string> command, int terminal, bool sigtstp_ignored)
{
    const std::vector<char*> argv = argument_vector(command);
    std::array<int, 2> reports{-1, -1};
    std::array<int, 2> requests{-1, -1};
    if (pipe(reports.data()) != 0 || pipe(requests.data()) != 0) {
        return {};
    }
    job started;
    started.shell = fork();
    if (started.shell != 0) {
        close(reports[1]);
        close(requests[0]);
        started.reports = reports[0];
        started.requests = requests[1];
        if (started.shell < 0 ||
            read(started.reports, &started.program, sizeof started.program) != sizeof started.program) {
            started.program = -1;
        }
        return started;
    }
    // In the shell: only async-signal-safe calls from here on.  The test's
    // ends of the pipes are the test's alone, so that the shell sees the
    // end of the requests when the test closes its end.  A shell takes the
    // terminal back from the background, where SIGTTOU would stop it.
    close(reports[0]);
    close(requests[1]);
    if (std::signal(SIGTTOU, SIG_IGN) == SIG_ERR) {
        _exit(1);
    }
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    const pid_t program = fork();
    if (program == 0) {
        setpgid(0, 0);
        tcsetpgrp(terminal, getpid());
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            dup2(terminal, stream);
        }
        exec_program(argv, {false, sigtstp_ignored});
    }
    // Set here as well, so that the program's group is there whichever of
    // the two runs first.
    setpgid(program, program);
    tcsetpgrp(terminal, program);
    if (write(reports[1], &program, sizeof program) != sizeof program) {
        _exit(1);
    }
    act_as_shell(program, {terminal, reports[1], requests[0]});
}

std::optional<int> next_job_status(const job& job, std::chrono::milliseconds timeout)
{
    int status = 0;
    if (wait_for_input(job.reports, timeout) != 1 || read(job.reports, &status, sizeof status) != sizeof status) {
        return std::nullopt;
    }
    return status;
}

bool continue_in_foreground(const job& job)
{
    const char request = foreground_request;
    return write(job.requests, &request, 1) == 1;
}

void end_job(const job& job)
{
    close(job.requests);
    close(job.reports);
    if (job.shell > 0) {
        wait_for_exit(job.shell);
    }
}

pid_t start_program(std::vector<std::string> command, const child_setup& setup)
{
    const std::vector<char*> argv = argument_vector(command);
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    // In the child: only async-signal-safe calls from here on.
    setsid();
    if (setup.terminal) {
        ioctl(setup.in, TIOCSCTTY, 0);
    }
    set_stream(setup.in, STDIN_FILENO);
    set_stream(setup.out, STDOUT_FILENO);
    set_stream(setup.err, STDERR_FILENO);
    exec_program(argv, {setup.sigpipe_ignored, false});
}

std::optional<int> wait_for_exit(pid_t child, std::chrono::milliseconds timeout)
{
    int status = 0;
    if (eventually([&] { return waitpid(child, &status, WNOHANG) == child; }, timeout)) {
        return status;
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return std::nullopt;
}

bool has_ended(pid_t process)
{
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
        return info.si_pid == process;
    }
    // Another's child, such as a job's program, is gone once its parent
    // has reaped it.
    return errno == ECHILD && kill(process, 0) != 0 && errno == ESRCH;
}

bool still_running_after(pid_t child, std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
    int status = 0;
    return waitpid(child, &status, WNOHANG) == 0;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

namespace {

// How long a program's output may still take to come after it has ended,
// as through a pseudo-terminal or Wine's console.
constexpr std::chrono::milliseconds output_after_the_end = 1s;

} // namespace

shown_so_far read_while_expected(int fd, std::string& text,
                                 const std::function<shown_so_far(const std::string&)>& judge,
                                 const std::function<bool()>& ended, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<std::chrono::steady_clock::time_point> quiet_until;
    for (shown_so_far so_far = judge(text);; so_far = judge(text)) {
        if (so_far != shown_so_far::part) {
            return so_far;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!quiet_until && ended()) {
            quiet_until = now + output_after_the_end;
        }
        const auto until = quiet_until ? std::min(*quiet_until, deadline) : deadline;
        // What fd holds already is read, however late the test comes to it;
        // while the program runs, it is asked after every so often.
        const auto left = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(until - now),
                                     std::chrono::milliseconds::zero(), quiet_until ? output_after_the_end : 50ms);
        const int ready = wait_for_input(fd, left);
        if (ready < 0 && errno != EINTR) {
            return so_far;
        }
        if (ready <= 0) {
            if (std::chrono::steady_clock::now() >= until) {
                return so_far;
            }
            continue;
        }
        std::array<char, 4096> bytes{};
        const ssize_t got = read(fd, bytes.data(), bytes.size());
        if (got <= 0) {
            return so_far;
        }
        text.append(bytes.data(), static_cast<std::size_t>(got));
        if (quiet_until) {
            quiet_until = std::chrono::steady_clock::now() + output_after_the_end;
        }
    }
}

bool read_until(int fd, std::string& text, const std::function<bool(const std::string&)>& done,
                std::chrono::milliseconds timeout)
{
    return read_while_expected(
               fd, text, [&](const std::string& seen) { return done(seen) ? shown_so_far::all : shown_so_far::part; },
               [] { return false; }, timeout) == shown_so_far::all;
}

shown_so_far compare_shown(std::string_view expected, std::string_view shown)
{
    const std::size_t common = std::min(expected.size(), shown.size());
    if (shown.substr(0, common) != expected.substr(0, common)) {
        return shown_so_far::wrong;
    }
    return shown.size() >= expected.size() ? shown_so_far::all : shown_so_far::part;
}

namespace {

// text as a C++ literal would write it, line breaks and all, without quotes.
std::string visible(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\\') {
            shown += "\\\\";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            constexpr std::string_view digits = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(c);
            shown += "\\x";
            shown += digits[byte / 16];
            shown += digits[byte % 16];
        } else {
            shown += c;
        }
    }
    return shown;
}

// The line of text that starts at start, its line break included.
std::string_view line_from(std::string_view text, std::size_t start)
{
    if (start >= text.size()) {
        return {};
    }
    text.remove_prefix(start);
    const std::size_t end = text.find('\n');
    return end == std::string_view::npos ? text : text.substr(0, end + 1);
}

// text line by line, each made visible, its line break included.
std::string visible_lines(std::string_view text)
{
    std::string lines;
    while (!text.empty()) {
        const std::string_view line = line_from(text, 0);
        lines += "    " + visible(line) + "\n";
        text.remove_prefix(line.size());
    }
    return lines;
}

} // namespace

std::string difference(std::string_view expected, std::string_view shown)
{
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(expected.begin(), expected.end(), shown.begin(), shown.end()).first - expected.begin());
    const std::size_t line_break_before = at == 0 ? std::string_view::npos : expected.rfind('\n', at - 1);
    const std::size_t line_start = line_break_before == std::string_view::npos ? 0 : line_break_before + 1;
    const auto line = std::count(expected.begin(), std::next(expected.begin(), static_cast<std::ptrdiff_t>(at)), '\n');
    std::string message = at == shown.size() ? "what was shown stops short of what was expected at line "
                                             : "what was shown differs from what was expected at line ";
    message += std::to_string(line + 1) + ", column " + std::to_string(at - line_start + 1) + ":\n";
    message += "  expected: " + visible(line_from(expected, line_start)) + "\n";
    message += "  shown:    " + visible(line_from(shown, line_start)) + "\n";
    message += "            " + std::string(visible(expected.substr(line_start, at - line_start)).size(), ' ') + "^\n";
    message += source_of_difference(expected, shown) + "\n";
    message += "all that was expected:\n" + visible_lines(expected);
    message += "all that was shown:\n" + visible_lines(shown);
    return message;
}
