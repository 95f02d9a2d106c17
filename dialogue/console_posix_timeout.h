#ifndef MATCHSTICKS_CONSOLE_POSIX_TIMEOUT_H
#define MATCHSTICKS_CONSOLE_POSIX_TIMEOUT_H

// The key wait's time-outs as select() takes them, and how it reads the
// bytes of one key in time.  Kept apart from the terminal, so that they can
// be tested on their own.

#include <chrono>

#include <sys/time.h>

// timeout as seconds and the microseconds below a second: macOS and the
// BSDs reject a timeval whose microseconds reach a whole second.
constexpr timeval as_timeval(std::chrono::microseconds timeout)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    return timeval{static_cast<time_t>(seconds.count()), static_cast<suseconds_t>((timeout - seconds).count())};
}

// The bytes of one key (an escape sequence, say) arrive together, or over a
// slow connection a little apart; a gap longer than this ends the key.
constexpr std::chrono::milliseconds key_gap{50};

// Reads one key: the bytes that there are, and then each that follows the
// one before within key_gap.  more(timeout) tells whether there is input
// within timeout: above 0 if so, 0 if not, below 0 on an error; take()
// reads what there is, and tells whether it could.
template <typename wait_function, typename read_function> void read_key(wait_function&& more, read_function&& take)
{
    if (!take()) {
        return;
    }
    while (more(key_gap) > 0) {
        if (!take()) {
            return;
        }
    }
}

#endif
