#ifndef MATCHSTICKS_TESTS_PSEUDO_TERMINAL_H
#define MATCHSTICKS_TESTS_PSEUDO_TERMINAL_H

// A pseudo-terminal for the game to run in, driven by the test as a person
// at a terminal would drive it.

#include <string>

#include <termios.h>

struct pseudo_terminal {
    // The test's end: what it writes is typed, what it reads is shown.
    int master = -1;
    // The game's end, kept open by the test as well, to look at its mode
    // and its input queue after the game has ended.
    int terminal = -1;
};

// A new pseudo-terminal of rows and columns; both ends are -1 on failure.
pseudo_terminal open_pseudo_terminal(unsigned short rows, unsigned short columns);

void close_pseudo_terminal(const pseudo_terminal& pty);

bool same_mode(const termios& a, const termios& b);

// What a shell at terminal would read next, part of a line included.
std::string pending_input(int terminal);

#endif
