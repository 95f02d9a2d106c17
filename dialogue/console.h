#ifndef MATCHSTICKS_CONSOLE_H
#define MATCHSTICKS_CONSOLE_H

// Waits for one key press at the console itself, not on standard input,
// without echo and without waiting for Enter, and discards the key.  Returns
// at once where there is no console to read.
void wait_for_key();

#endif
