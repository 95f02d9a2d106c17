#include "child_process.h"
#include "console_posix_timeout.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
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
    // In the shell: only async-signal-safe calls from here on.  A shell
    // takes the terminal back from the background, where SIGTTOU would
    // stop it.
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

bool read_until(int fd, std::string& text, const std::function<bool(const std::string&)>& done,
                std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done(text)) {
        // What fd holds already is read, however late the test comes to it.
        const auto left =
            std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
                     std::chrono::milliseconds::zero());
        const int ready = wait_for_input(fd, left);
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready == 0 && left == std::chrono::milliseconds::zero()) {
            return false;
        }
        if (ready <= 0) {
            continue;
        }
        std::array<char, 4096> bytes{};
        const ssize_t got = read(fd, bytes.data(), bytes.size());
        if (got <= 0) {
            return done(text);
        }
        text.append(bytes.data(), static_cast<std::size_t>(got));
    }
    return true;
}
