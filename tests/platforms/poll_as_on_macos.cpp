// Loaded into the game with LD_PRELOAD, this makes poll() behave as it does
// on macOS, whose poll() does not support devices: for a terminal it answers
// POLLNVAL at once, every time.  Other descriptors are polled as usual.  And
// select() rejects a time-out whose microseconds are negative or reach a
// whole second, as macOS's and the BSDs' do; Linux's takes them.

#include <cerrno>

#include <dlfcn.h>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

namespace {

using poll_function = int (*)(pollfd*, nfds_t, int);
using select_function = int (*)(int, fd_set*, fd_set*, fd_set*, timeval*);

int poll_as_on_macos(pollfd* fds, nfds_t count, int timeout_ms)
{
    // The pollfd array is the C interface's own.
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    int invalid = 0;
    for (nfds_t i = 0; i < count; ++i) {
        if (fds[i].fd >= 0 && isatty(fds[i].fd) == 1) {
            ++invalid;
        }
    }
    if (invalid == 0) {
        // dlsym gives the next poll() as an untyped address.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
        const auto system_poll = reinterpret_cast<poll_function>(dlsym(RTLD_NEXT, "poll"));
        return system_poll(fds, count, timeout_ms);
    }
    for (nfds_t i = 0; i < count; ++i) {
        fds[i].revents = fds[i].fd >= 0 && isatty(fds[i].fd) == 1 ? POLLNVAL : 0;
    }
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    return invalid;
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int poll(pollfd* fds, nfds_t count, int timeout_ms)
{
    return poll_as_on_macos(fds, count, timeout_ms);
}

// What a fortified build calls in place of poll(), by the C library's name.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" int __poll_chk(pollfd* fds, nfds_t count, int timeout_ms, unsigned long /*fds_length*/)
{
    return poll_as_on_macos(fds, count, timeout_ms);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int select(int count, fd_set* readable, fd_set* writable, fd_set* failed, timeval* timeout)
{
    if (timeout != nullptr && (timeout->tv_usec < 0 || timeout->tv_usec >= 1'000'000)) {
        errno = EINVAL;
        return -1;
    }
    // dlsym gives the next select() as an untyped address.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    const auto system_select = reinterpret_cast<select_function>(dlsym(RTLD_NEXT, "select"));
    return system_select(count, readable, writable, failed, timeout);
}
