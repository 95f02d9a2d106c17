#include "child_process.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void set_stream(int fd, int stream)
{
    if (fd == closed_stream) {
        close(stream);
    } else {
        dup2(fd, stream);
    }
}

} // namespace

pid_t start_program(std::vector<std::string> command, const child_setup& setup)
{
    std::vector<char*> argv(command.size() + 1, nullptr);
    std::transform(command.begin(), command.end(), argv.begin(), [](std::string& word) { return word.data(); });

    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    // In the child: only async-signal-safe calls from here on.  The game
    // starts with the signal mask and dispositions that a shell gives it.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (signal(SIGPIPE, setup.sigpipe_ignored ? SIG_IGN : SIG_DFL) == SIG_ERR) {
        _exit(126);
    }
    setsid();
    if (setup.terminal) {
        ioctl(setup.in, TIOCSCTTY, 0);
    }
    set_stream(setup.in, STDIN_FILENO);
    set_stream(setup.out, STDOUT_FILENO);
    set_stream(setup.err, STDERR_FILENO);
    // A game ended by SIGQUIT leaves no core file behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (int fd = STDERR_FILENO + 1; fd < 256; ++fd) {
        close(fd);
    }
    execv(argv[0], argv.data());
    _exit(127);
}

std::optional<int> wait_for_exit(pid_t child, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(5ms);
    }
}

bool still_running_after(pid_t child, std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
    int status = 0;
    return waitpid(child, &status, WNOHANG) == 0;
}

bool read_until(int fd, std::string& text, const std::function<bool(const std::string&)>& done,
                std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done(text)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) {
            return false;
        }
        pollfd readable{fd, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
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
