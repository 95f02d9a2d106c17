#ifndef MATCHSTICKS_TESTS_GAME_IN_A_TERMINAL_H
#define MATCHSTICKS_TESTS_GAME_IN_A_TERMINAL_H

// The game under test in a pseudo-terminal that the test drives as a person
// at a terminal would, and the checks that the game left it as it was.

#include "child_process.h"
#include "game_command.h"
#include "pseudo_terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

constexpr unsigned short terminal_rows = 24;
constexpr unsigned short terminal_columns = 80;

class game_in_a_terminal : public testing::Test {
  protected:
    void SetUp() override
    {
        pty = open_pseudo_terminal(terminal_rows, terminal_columns);
        ASSERT_GE(pty.terminal, 0);
        ASSERT_EQ(tcgetattr(pty.terminal, &mode_before), 0);
        start_game();
    }

    // Starts the game as the one program in the terminal's session.
    virtual void start_game()
    {
        start_in_the_terminal({game_command.begin(), game_command.end()});
    }

    void start_in_the_terminal(const std::vector<std::string>& command)
    {
        child_setup setup;
        setup.in = setup.out = setup.err = pty.terminal;
        setup.terminal = true;
        child = start_program(command, setup);
        ASSERT_GT(child, 0);
    }

    void TearDown() override
    {
        if (child > 0 && !status) {
            wait_for_exit(child, std::chrono::milliseconds::zero());
        }
        close_pseudo_terminal(pty);
    }

    void type(const std::string& keys) const
    {
        ASSERT_EQ(write(pty.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Waits until the game, or the console it runs in, has turned off the
    // terminal's local mode flag.
    [[nodiscard]] bool await_mode_without(tcflag_t flag) const
    {
        return eventually([this, flag] {
            termios mode{};
            return tcgetattr(pty.terminal, &mode) == 0 && (mode.c_lflag & flag) == 0;
        });
    }

    void end_game()
    {
        status = wait_for_exit(child);
        ASSERT_TRUE(status.has_value()) << "the game did not end";
    }

    // Wine's console gives the terminal back its mode a moment after the
    // game has ended; nothing else restores it once the game is gone.
    void expect_terminal_as_it_was() const
    {
        EXPECT_TRUE(eventually([this] {
            termios mode_after{};
            return tcgetattr(pty.terminal, &mode_after) == 0 && same_mode(mode_before, mode_after);
        })) << "the terminal's mode was not restored";
        EXPECT_EQ(pending_input(pty.terminal), "") << "bytes were left for the shell";
    }

    pseudo_terminal pty;
    termios mode_before{};
    pid_t child = -1;
    std::optional<int> status{};
};

#endif
