/*
 * Opens both ends of a pseudo-terminal, closes them, and looks at the mode and unread input of
 * one. The caller owns the descriptors until it closes them. Reading the pending input changes the
 * terminal's mode, so any comparison of modes has to come first.
 */
#include "pseudo_terminal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

pseudo_terminal open_pseudo_terminal(unsigned short rows, unsigned short columns)
{
    pseudo_terminal pty;
    pty.master = posix_openpt(O_RDWR | O_NOCTTY);
    // The other end can be opened only after these two calls succeed.
    if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) {
        close_pseudo_terminal(pty);
        return {};
    }
    // ptsname() is not reentrant, and the tests open one terminal at a time.
    pty.terminal = open(ptsname(pty.master), O_RDWR | O_NOCTTY); // NOLINT(concurrency-mt-unsafe)
    const winsize size{rows, columns, 0, 0};
    if (pty.terminal < 0 || ioctl(pty.terminal, TIOCSWINSZ, &size) != 0) {
        close_pseudo_terminal(pty);
        return {};
    }
    return pty;
}

void close_pseudo_terminal(const pseudo_terminal& pty)
{
    // An end still at -1 was never opened, so a half-opened pair can be closed too.
    for (const int fd : {pty.terminal, pty.master}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool same_mode(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

std::string pending_input(int terminal)
{
    // Out of line mode, so that a part of a line counts too.
    termios mode{};
    tcgetattr(terminal, &mode);
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    // With both at 0, read() returns at once, with 0 for an empty queue, instead of waiting. At
    // most 64 bytes are taken, and they leave the queue.
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    tcsetattr(terminal, TCSANOW, &mode);
    std::array<char, 64> bytes{};
    const ssize_t got = read(terminal, bytes.data(), bytes.size());
    return got > 0 ? std::string(bytes.data(), static_cast<std::size_t>(got)) : std::string();
}
