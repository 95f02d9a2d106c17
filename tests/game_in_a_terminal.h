#ifndef MATCHSTICKS_TESTS_GAME_IN_A_TERMINAL_H
#define MATCHSTICKS_TESTS_GAME_IN_A_TERMINAL_H

// The game under test in a pseudo-terminal that the test drives as a person
// at a terminal would, and the checks that the game left it as it was.

#include "child_process.h"
#include "game_command.h"
#include "pseudo_terminal.h"

#include <gtest/gtest.h>

#include <functional>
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

    // Whether the game has ended, so that it can show and do nothing more.
    [[nodiscard]] bool game_ended() const
    {
        return has_ended(child);
    }

    // Asks every few milliseconds until done() holds, or the game has ended;
    // returns done().
    [[nodiscard]] bool while_the_game_runs(const std::function<bool()>& done) const
    {
        return eventually([&] { return done() || game_ended(); }) && done();
    }

    // Waits until the game, or the console it runs in, has turned off the
    // terminal's local mode flag.
    [[nodiscard]] bool await_mode_without(tcflag_t flag) const
    {
        return while_the_game_runs([this, flag] {
            termios mode{};
            return tcgetattr(pty.terminal, &mode) == 0 && (mode.c_lflag & flag) == 0;
        });
    }

    // Reads what fd gives to text while it is the start of expected, after
    // the first from characters of text, and until it is all of it.
    testing::AssertionResult await_on(int fd, std::string& text, std::size_t from, const std::string& expected) const
    {
        const auto judge = [&](const std::string& shown) {
            return compare_shown(expected, std::string_view(shown).substr(from));
        };
        if (read_while_expected(fd, text, judge, [this] { return game_ended(); }) != shown_so_far::all) {
            return testing::AssertionFailure() << difference(expected, std::string_view(text).substr(from));
        }
        return testing::AssertionSuccess();
    }

    void end_game()
    {
        status = wait_for_exit(child);
        ASSERT_TRUE(status.has_value()) << "the game did not end";
    }

    // Whether the terminal's mode is given back by a console that outlives
    // the game, as Wine's does a moment after the game has ended.
    [[nodiscard]] virtual bool console_restores_the_mode() const
    {
        return false;
    }

    // Nothing but such a console restores the mode once the game is gone.
    void expect_terminal_as_it_was() const
    {
        const auto restored = [this] {
            termios mode_after{};
            return tcgetattr(pty.terminal, &mode_after) == 0 && same_mode(mode_before, mode_after);
        };
        EXPECT_TRUE(console_restores_the_mode() ? eventually(restored) : restored())
            << "the terminal's mode was not restored";
        EXPECT_EQ(pending_input(pty.terminal), "") << "bytes were left for the shell";
    }

    pseudo_terminal pty;
    termios mode_before{};
    pid_t child = -1;
    std::optional<int> status{};
};

#endif
