// The built game in a pseudo-terminal that the test drives as a person at a
// console would: typing after each prompt, then pressing a key at the end.

#include "child_process.h"
#include "documented_game.h"
#include "game_in_a_terminal.h"
#include "game_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <string>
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
    // Waits until the screen, after all that was awaited before, shows text;
    // fails as soon as it shows anything else.
    testing::AssertionResult await(const std::string& text)
    {
        testing::AssertionResult shown = await_on(pty.master, screen, awaited, text);
        if (shown) {
            awaited += text.size();
        }
        return shown;
    }

    // Waits until the game has taken the terminal out of line mode to read
    // one key.
    [[nodiscard]] bool await_key_wait() const
    {
        return await_mode_without(ICANON);
    }

    // Plays a whole game from a single typed line and waits for the key
    // wait, whose mode it keeps.
    void play_to_the_end()
    {
        ASSERT_TRUE(await(on_screen(banner + prompt(21))));
        type("1 2 3 4\r");
        ASSERT_TRUE(await(on_screen("1 2 3 4\n" + answers_to({1, 2, 3, 4}))));
        ASSERT_TRUE(await_key_wait());
        ASSERT_EQ(tcgetattr(pty.terminal, &wait_mode), 0);
    }

    [[nodiscard]] bool in_the_wait_mode() const
    {
        termios mode{};
        return tcgetattr(pty.terminal, &mode) == 0 && same_mode(mode, wait_mode);
    }

    // Waits until the terminal is in the mode that the key wait had at first.
    [[nodiscard]] bool await_the_wait_mode() const
    {
        return eventually([this] { return in_the_wait_mode(); });
    }

    // Types the bytes of a key in the pieces given, as over a slow
    // connection: each once the game has read the one before, so that it
    // reads them apart, but well within the gap that ends a key.  Out of
    // line mode, the terminal has input until the game has read it.
    void type_in_pieces(const std::vector<std::string>& pieces) const
    {
        for (const std::string& piece : pieces) {
            type(piece);
            ASSERT_TRUE(while_the_game_runs([this] {
                return wait_for_input(pty.terminal, std::chrono::milliseconds::zero()) == 0;
            })) << "the game did not read the key";
        }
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
    termios wait_mode{};
};

TEST_F(game_at_a_terminal, shows_the_documented_game_and_then_waits_for_a_key)
{
    // What the player types is the terminal's echo, Enter included.
    for (std::size_t turn = 0; turn < documented_game_shown.size(); ++turn) {
        const std::string echoed = turn == 0 ? "" : documented_game_typed.at(turn - 1);
        ASSERT_TRUE(await(on_screen(echoed + documented_game_shown.at(turn))));
        if (turn < documented_game_typed.size()) {
            type(documented_game_typed.at(turn) + std::string("\r"));
        }
    }
    EXPECT_EQ(screen, on_screen(documented_game_at_a_terminal));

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
    ASSERT_TRUE(await(on_screen(banner + prompt(21))));
    type("\r2 3\r");
    // The empty line is echoed but brings no second prompt.
    ASSERT_TRUE(await(on_screen("\n2 3\n" + takes(3) + prompt(16) + takes(2) + prompt(11))));
}

TEST_F(game_at_a_terminal, ends_with_status_1_and_no_key_wait_when_the_input_ends)
{
    ASSERT_TRUE(await(on_screen(banner + prompt(21))));
    type("\x04"); // Ctrl+D at the start of a line
    ASSERT_TRUE(await(on_screen(ended)));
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
    ASSERT_NO_FATAL_FAILURE(play_to_the_end());
    ASSERT_NO_FATAL_FAILURE(type_in_pieces(GetParam().pieces));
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
    ASSERT_NO_FATAL_FAILURE(play_to_the_end());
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

// The key cases' pieces here are those that reach the terminal before it
// hangs up.
class hang_up_during_the_key_wait : public game_at_a_terminal, public testing::WithParamInterface<key_case> {};

// As when a terminal window is closed: the game, the leader of its session,
// is sent SIGHUP, and its terminal gives no more bytes.
TEST_P(hang_up_during_the_key_wait, ends_the_game_at_once_by_sighup)
{
    ASSERT_NO_FATAL_FAILURE(play_to_the_end());
    ASSERT_NO_FATAL_FAILURE(type_in_pieces(GetParam().pieces));
    // The kernel wakes the game's wait on a terminal that hangs up before
    // it sends SIGHUP, and a game that ran on at once could end in between.
    // Stopped while its terminal hangs up, the game has the signal when it
    // is continued.
    ASSERT_EQ(kill(child, SIGSTOP), 0);
    int state = 0;
    ASSERT_EQ(waitpid(child, &state, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(state)) << "the game ended before its terminal hung up; wait status " << state;
    close(pty.master);
    pty.master = -1;
    ASSERT_EQ(kill(child, SIGCONT), 0);
    status = wait_for_exit(child);
    ASSERT_TRUE(status.has_value()) << "the game did not end when its terminal hung up";
    ASSERT_TRUE(WIFSIGNALED(*status)) << "wait status " << *status;
    EXPECT_EQ(WTERMSIG(*status), SIGHUP);
}

INSTANTIATE_TEST_SUITE_P(program, hang_up_during_the_key_wait,
                         testing::Values(key_case{"before_any_key", {}},
                                         // Within the gap that ends a key, after its first bytes.
                                         key_case{"within_a_key", {"\x1b", "["}}),
                         [](const testing::TestParamInfo<key_case>& info) { return std::string(info.param.name); });

// As the leader of its session, the game is in a process group that job
// control does not stop, as under xterm -e or a desktop's launcher.
TEST_F(game_at_a_terminal, waits_on_in_its_own_mode_when_sigtstp_cannot_stop_it)
{
    ASSERT_NO_FATAL_FAILURE(play_to_the_end());
    ASSERT_EQ(kill(child, SIGTSTP), 0);
    std::this_thread::sleep_for(300ms);
    int state = 0;
    ASSERT_EQ(waitpid(child, &state, WNOHANG | WUNTRACED), 0) << "the game stopped or ended; wait status " << state;
    ASSERT_TRUE(await_the_wait_mode()) << "the wait went on out of its own mode";
    type("x");
    end_game();
    ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    expect_terminal_as_it_was();
    expect_nothing_more_on_screen();
}

// The game with its standard output on a pipe at a terminal, as in
// "matchsticks | tee game.log": it still reads the terminal and waits there.
class game_writing_to_a_pipe : public game_at_a_terminal {
  protected:
    void start_game() override
    {
        std::array<int, 2> out{-1, -1};
        std::array<int, 2> err{-1, -1};
        ASSERT_EQ(pipe(out.data()), 0);
        ASSERT_EQ(pipe(err.data()), 0);
        child_setup setup;
        setup.in = pty.terminal;
        setup.out = out[1];
        setup.err = err[1];
        setup.terminal = true;
        // As tee's reader leaves it, so that a write to a pipe without a
        // reader fails instead of ending the game.
        setup.sigpipe_ignored = true;
        child = start_program({game_command.begin(), game_command.end()}, setup);
        close(out[1]);
        close(err[1]);
        output = out[0];
        errors = err[0];
        ASSERT_GT(child, 0);
    }

    void TearDown() override
    {
        for (const int fd : {output, errors}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        game_at_a_terminal::TearDown();
    }

    // Reads the pipe until all that it has given is text; fails as soon as
    // it gives anything else.
    testing::AssertionResult await_output(const std::string& text)
    {
        return await_on(output, piped, 0, text);
    }

    int output = -1;
    int errors = -1;
    std::string piped;
};

TEST_F(game_writing_to_a_pipe, has_written_the_win_to_the_pipe_before_it_waits_for_a_key)
{
    ASSERT_TRUE(await_output(banner + prompt(21)));
    type("1 2 3 4\r");
    ASSERT_TRUE(await_key_wait());
    const std::string game = banner + prompt(21) + answers_to({1, 2, 3, 4});
    read_until(
        output, piped, [](const std::string&) { return false; }, std::chrono::milliseconds::zero());
    EXPECT_EQ(piped, game) << "the key wait began with the pipe holding that";
    EXPECT_TRUE(still_running_after(child, 100ms)) << "the game ended without a key press";
    type("x");
    end_game();
    ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    read_until(output, piped, [](const std::string&) { return false; });
    EXPECT_EQ(piped, game) << "more after the key";
    // The terminal shows only what was typed.
    ASSERT_TRUE(await("1 2 3 4\r\n"));
    EXPECT_EQ(screen, "1 2 3 4\r\n");
    expect_nothing_more_on_screen();
    expect_terminal_as_it_was();
}

TEST_F(game_writing_to_a_pipe, ends_with_status_2_and_no_key_wait_when_only_its_last_write_fails)
{
    ASSERT_TRUE(await_output(banner + prompt(21)));
    type("1 2 3\r");
    ASSERT_TRUE(await_output(banner + prompt(21) + answers_to({1, 2, 3})));
    close(output);
    output = -1;
    type("4\r");
    status = wait_for_exit(child);
    ASSERT_TRUE(status.has_value()) << "the game did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    std::string message;
    read_until(errors, message, [](const std::string&) { return false; });
    EXPECT_EQ(message, "matchsticks: cannot write the game's output: Broken pipe\n");
    expect_terminal_as_it_was();
}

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

    // Continues the game in the foreground, where it takes the terminal back
    // into its wait's mode.
    void continue_the_wait()
    {
        ASSERT_TRUE(continue_in_foreground(game_job));
        expect_continued();
        ASSERT_TRUE(await_the_wait_mode()) << "the game did not take the terminal back into its wait's mode";
    }

    void expect_one_key_to_end_the_wait()
    {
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
    // The signals that stop the game in turn, each time during the same
    // wait, each followed by a continue in the foreground.
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::vector<int> signals;
};

void PrintTo(const stop_case& c, std::ostream* out)
{
    *out << c.name;
}

class stop_during_the_key_wait : public game_as_a_job, public testing::WithParamInterface<stop_case> {};

TEST_P(stop_during_the_key_wait, and_continued_in_the_foreground_the_game_waits_on_for_one_key)
{
    ASSERT_NO_FATAL_FAILURE(play_to_the_end());
    for (const int signal : GetParam().signals) {
        ASSERT_EQ(kill(child, signal), 0);
        expect_stopped_by(signal);
        // Only before a stop by SIGTSTP can the game give the terminal back
        // its mode: SIGSTOP cannot be caught.
        if (signal == SIGTSTP) {
            expect_mode_as_before();
        }
        set_the_shells_mode();
        continue_the_wait();
    }
    expect_one_key_to_end_the_wait();
}

INSTANTIATE_TEST_SUITE_P(program, stop_during_the_key_wait,
                         testing::Values(stop_case{"sigtstp", {SIGTSTP}}, stop_case{"sigstop", {SIGSTOP}},
                                         stop_case{"sigtstp_twice", {SIGTSTP, SIGTSTP}},
                                         stop_case{"sigtstp_then_sigstop", {SIGTSTP, SIGSTOP}},
                                         stop_case{"sigstop_then_sigtstp", {SIGSTOP, SIGTSTP}}),
                         [](const testing::TestParamInfo<stop_case>& info) { return std::string(info.param.name); });

TEST_F(game_as_a_job, continued_in_the_background_stops_until_it_is_in_the_foreground)
{
    ASSERT_NO_FATAL_FAILURE(play_to_the_end());
    ASSERT_EQ(kill(child, SIGTSTP), 0);
    expect_stopped_by(SIGTSTP);
    set_the_shells_mode();
    // As bg does: the shell keeps the terminal.
    ASSERT_EQ(kill(child, SIGCONT), 0);
    expect_continued_and_stopped_by(SIGTTOU);
    expect_mode_as_before();
    continue_the_wait();
    expect_one_key_to_end_the_wait();
}

// A job whose shell, or whoever started it, ignores SIGTSTP and leaves it
// ignored, so that nothing can stop it by that signal.
class game_as_a_job_without_sigtstp : public game_as_a_job {
  protected:
    void start_game() override
    {
        game_job = start_job({game_command.begin(), game_command.end()}, pty.terminal, true);
        child = game_job.program;
        ASSERT_GT(child, 0);
    }
};

TEST_F(game_as_a_job_without_sigtstp, waits_on_in_its_own_mode_after_sigtstp)
{
    ASSERT_NO_FATAL_FAILURE(play_to_the_end());
    ASSERT_EQ(kill(child, SIGTSTP), 0);
    const std::optional<int> next = next_job_status(game_job, 300ms);
    ASSERT_FALSE(next.has_value()) << "the game changed its state; wait status " << next.value_or(0);
    ASSERT_TRUE(await_the_wait_mode()) << "the wait went on out of its own mode";
    expect_one_key_to_end_the_wait();
}

} // namespace
