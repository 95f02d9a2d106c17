// The built game in a pseudo-terminal that the test drives as a person at a
// console would: typing after each prompt, then pressing a key at the end.

#include "child_process.h"
#include "game_in_a_terminal.h"
#include "game_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A terminal shows each line break as carriage return and line feed.
std::string on_screen(const std::string& text)
{
    return with_line_break(text, "\r\n");
}

class game_at_a_terminal : public game_in_a_terminal {
  protected:
    // Waits until the screen shows text after all that was awaited before.
    bool await(const std::string& text)
    {
        std::size_t found = std::string::npos;
        const bool shown = read_until(pty.master, screen, [&](const std::string& seen) {
            found = seen.find(text, awaited);
            return found != std::string::npos;
        });
        if (shown) {
            awaited = found + text.size();
        }
        return shown;
    }

    // Waits until the game has taken the terminal out of line mode to read
    // one key.
    [[nodiscard]] bool await_key_wait() const
    {
        return await_mode_without(ICANON);
    }

    // Plays a whole game from a single typed line and waits for the key wait.
    void play_to_the_end()
    {
        ASSERT_TRUE(await("Enter value:"));
        type("1 2 3 4\r");
        ASSERT_TRUE(await(on_screen(wins)));
        ASSERT_TRUE(await_key_wait());
    }

    void expect_nothing_more_on_screen()
    {
        const std::string before = screen;
        read_until(
            pty.master, screen, [](const std::string&) { return false; }, 100ms);
        EXPECT_EQ(screen, before);
    }

    std::string screen;
    std::size_t awaited = 0;
};

TEST_F(game_at_a_terminal, shows_the_documented_game_and_then_waits_for_a_key)
{
    for (const char* value : {"1", "9", "2", "3", "4"}) {
        ASSERT_TRUE(await("Enter value:")) << "no prompt for " << value << "; the screen shows:\n" << screen;
        type(std::string(value) + "\r");
    }
    ASSERT_TRUE(await(on_screen(wins)));
    // What the player types is the terminal's echo, Enter included.
    EXPECT_EQ(screen,
              on_screen(banner + prompt(21) + "1\n" + takes(4) + prompt(16) + "9\n" + invalid + prompt(16) + "2\n" +
                        takes(3) + prompt(11) + "3\n" + takes(2) + prompt(6) + "4\n" + takes(1) + wins));

    ASSERT_TRUE(await_key_wait());
    EXPECT_TRUE(still_running_after(child, 300ms)) << "the game ended without a key press";
    type("x");
    end_game();
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    expect_terminal_as_it_was();
    expect_nothing_more_on_screen();
}

TEST_F(game_at_a_terminal, answers_a_line_of_several_values_without_waiting)
{
    ASSERT_TRUE(await("Enter value:"));
    type("\r2 3\r");
    ASSERT_TRUE(await(on_screen(prompt(11))));
    // The empty line is echoed but brings no second prompt.
    EXPECT_EQ(screen, on_screen(banner + prompt(21) + "\n2 3\n" + takes(3) + prompt(16) + takes(2) + prompt(11)));
}

TEST_F(game_at_a_terminal, ends_with_status_1_and_no_key_wait_when_the_input_ends)
{
    ASSERT_TRUE(await("Enter value:"));
    const std::size_t prompt_end = awaited;
    type("\x04"); // Ctrl+D at the start of a line
    ASSERT_TRUE(await("\r\n"));
    EXPECT_EQ(screen.substr(prompt_end), "\r\n");
    end_game();
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    expect_terminal_as_it_was();
}

struct key_case {
    const char* name;
    // The bytes that the key sends, in the pieces that reach the terminal.
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::vector<std::string> pieces;
};

void PrintTo(const key_case& c, std::ostream* out)
{
    *out << c.name;
}

class key_press : public game_at_a_terminal, public testing::WithParamInterface<key_case> {};

TEST_P(key_press, ends_the_game_with_status_0_and_the_terminal_restored)
{
    play_to_the_end();
    for (const std::string& piece : GetParam().pieces) {
        type(piece);
        std::this_thread::sleep_for(10ms);
    }
    end_game();
    ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    expect_terminal_as_it_was();
    expect_nothing_more_on_screen();
}

INSTANTIATE_TEST_SUITE_P(program, key_press,
                         testing::Values(key_case{"letter", {"x"}}, key_case{"enter", {"\r"}},
                                         key_case{"ctrl_c", {"\x03"}}, key_case{"ctrl_z", {"\x1a"}},
                                         key_case{"ctrl_backslash", {"\x1c"}}, key_case{"ctrl_s", {"\x13"}},
                                         key_case{"cursor_up", {"\x1b[A"}}, key_case{"f1", {"\x1bOP"}},
                                         key_case{"page_down", {"\x1b[6~"}}, key_case{"escape", {"\x1b"}},
                                         // As over a slow connection: the bytes of one key apart.
                                         key_case{"f5_in_pieces", {"\x1b", "[15", "~"}}),
                         [](const testing::TestParamInfo<key_case>& info) { return std::string(info.param.name); });

// A signal and its name, as kill -l gives it: sigabbrev_np() is glibc's alone.
struct named_signal {
    const char* name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    int number;
};

void PrintTo(const named_signal& s, std::ostream* out)
{
    *out << s.name;
}

class signal_during_the_key_wait : public game_at_a_terminal, public testing::WithParamInterface<named_signal> {};

TEST_P(signal_during_the_key_wait, ends_the_game_by_that_signal_with_the_terminal_restored)
{
    play_to_the_end();
    ASSERT_EQ(kill(child, GetParam().number), 0);
    end_game();
    ASSERT_TRUE(WIFSIGNALED(*status)) << "wait status " << *status;
    EXPECT_EQ(WTERMSIG(*status), GetParam().number);
    expect_terminal_as_it_was();
}

INSTANTIATE_TEST_SUITE_P(program, signal_during_the_key_wait,
                         testing::Values(named_signal{"TERM", SIGTERM}, named_signal{"HUP", SIGHUP},
                                         named_signal{"INT", SIGINT}, named_signal{"QUIT", SIGQUIT}),
                         [](const testing::TestParamInfo<named_signal>& info) { return std::string(info.param.name); });

// The game as a job of a shell's, which the test plays the part of: it
// stops the game and continues it, in the foreground or in the background.
class game_as_a_job : public game_at_a_terminal {
  protected:
    void start_game() override
    {
        game_job = start_job({game_command.begin(), game_command.end()}, pty.terminal);
        child = game_job.program;
        ASSERT_GT(child, 0);
    }

    void TearDown() override
    {
        end_job(game_job);
        close_pseudo_terminal(pty);
    }

    // That the game's next change of state is the one that is_state tells.
    void expect_next_state(bool (*is_state)(int), const char* state)
    {
        const std::optional<int> next = next_job_status(game_job);
        ASSERT_TRUE(next.has_value()) << "the game was not " << state;
        EXPECT_TRUE(is_state(*next)) << "the game was not " << state << "; wait status " << *next;
        last_status = *next;
    }

    void expect_stopped_by(int signal)
    {
        expect_next_state([](int status) { return WIFSTOPPED(status); }, "stopped");
        EXPECT_EQ(WSTOPSIG(last_status), signal);
    }

    // A shell is told of a continue that is soon over only if it asks in
    // time, so the test does not count on seeing it.
    void expect_continued_and_stopped_by(int signal)
    {
        expect_next_state([](int status) { return WIFCONTINUED(status) || WIFSTOPPED(status); }, "continued");
        if (WIFCONTINUED(last_status)) {
            expect_stopped_by(signal);
        } else {
            EXPECT_EQ(WSTOPSIG(last_status), signal);
        }
    }

    void expect_continued()
    {
        expect_next_state([](int status) { return WIFCONTINUED(status); }, "continued");
    }

    // As a shell sets its own mode once a job has stopped.
    void set_the_shells_mode() const
    {
        ASSERT_EQ(tcsetattr(pty.terminal, TCSANOW, &mode_before), 0);
    }

    void expect_mode_as_before() const
    {
        termios mode{};
        ASSERT_EQ(tcgetattr(pty.terminal, &mode), 0);
        EXPECT_TRUE(same_mode(mode, mode_before)) << "the terminal is not in the shell's mode";
    }

    // Continues the game in the foreground, and a key then ends its wait.
    void expect_one_key_to_end_the_wait()
    {
        ASSERT_TRUE(continue_in_foreground(game_job));
        expect_continued();
        ASSERT_TRUE(await_key_wait()) << "the game did not take the terminal back into its wait's mode";
        type("x");
        expect_next_state([](int status) { return WIFEXITED(status); }, "ended");
        EXPECT_EQ(WEXITSTATUS(last_status), 0);
        expect_terminal_as_it_was();
        expect_nothing_more_on_screen();
    }

    job game_job;
    int last_status = 0;
};

struct stop_case {
    const char* name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    int signal;
    // Whether the game can put the terminal back into the shell's mode
    // before it stops: not for SIGSTOP, which cannot be caught.
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    bool mode_restored;
};

void PrintTo(const stop_case& c, std::ostream* out)
{
    *out << c.name;
}

class stop_during_the_key_wait : public game_as_a_job, public testing::WithParamInterface<stop_case> {};

TEST_P(stop_during_the_key_wait, and_continued_in_the_foreground_the_game_waits_on_for_one_key)
{
    play_to_the_end();
    ASSERT_EQ(kill(child, GetParam().signal), 0);
    expect_stopped_by(GetParam().signal);
    if (GetParam().mode_restored) {
        expect_mode_as_before();
    }
    set_the_shells_mode();
    expect_one_key_to_end_the_wait();
}

INSTANTIATE_TEST_SUITE_P(program, stop_during_the_key_wait,
                         testing::Values(stop_case{"sigtstp", SIGTSTP, true}, stop_case{"sigstop", SIGSTOP, false}),
                         [](const testing::TestParamInfo<stop_case>& info) { return std::string(info.param.name); });

TEST_F(game_as_a_job, continued_in_the_background_stops_until_it_is_in_the_foreground)
{
    play_to_the_end();
    ASSERT_EQ(kill(child, SIGTSTP), 0);
    expect_stopped_by(SIGTSTP);
    set_the_shells_mode();
    // As bg does: the shell keeps the terminal.
    ASSERT_EQ(kill(child, SIGCONT), 0);
    expect_continued_and_stopped_by(SIGTTOU);
    expect_mode_as_before();
    expect_one_key_to_end_the_wait();
}

} // namespace
