#ifndef MATCHSTICKS_CONSOLE_POSIX_TIMEOUT_H
#define MATCHSTICKS_CONSOLE_POSIX_TIMEOUT_H

// The key wait's time-outs as select() takes them.  Kept apart from the
// terminal, so that it can be tested on its own.

#include <chrono>

#include <sys/time.h>

// timeout as seconds and the microseconds below a second: macOS and the
// BSDs reject a timeval whose microseconds reach a whole second.
constexpr timeval as_timeval(std::chrono::microseconds timeout)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    return timeval{static_cast<time_t>(seconds.count()), static_cast<suseconds_t>((timeout - seconds).count())};
}

#endif
