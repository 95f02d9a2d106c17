// The built game with its standard streams on pipes and no terminal at all,
// as in a script or in CI: it must never wait for a key there.  The same
// cases run against the Windows build of the game under Wine.

#include "child_process.h"
#include "dialogue_cases.h"
#include "documented_game.h"
#include "game_command.h"
#include "game_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct pipe_ends {
    int read_end = -1;
    int write_end = -1;
};

pipe_ends make_pipe()
{
    std::array<int, 2> fds{-1, -1};
    if (pipe(fds.data()) != 0) {
        ADD_FAILURE() << "no pipe";
    }
    return {fds[0], fds[1]};
}

struct run_result {
    std::string output;
    std::string errors;
    std::optional<int> status{};
};

// Where the game's standard output goes.
enum class output_to {
    pipe,
    full_device, // a full disk, as /dev/full is
    closed,
    pipe_without_reader,
};

// Where the game's standard input comes from.
enum class input_from {
    pipe,
    directory,
    write_only_file,
    closed,
};

struct run_setup {
    std::string input;
    input_from input_source = input_from::pipe;
    std::vector<std::string> arguments{};
    output_to output = output_to::pipe;
    // The input repeated without end, for as long as the game reads it.
    bool endless_input = false;
    bool sigpipe_ignored = false;
};

// Writes text to fd, or text over and over with endless set, until fd can
// no longer be written; then closes it.
void feed(int fd, const std::string& text, bool endless)
{
    do {
        std::string_view rest = text;
        while (!rest.empty()) {
            const ssize_t wrote = write(fd, rest.data(), rest.size());
            if (wrote <= 0) {
                close(fd);
                return;
            }
            rest.remove_prefix(static_cast<std::size_t>(wrote));
        }
    } while (endless);
    close(fd);
}

run_result run_game(const run_setup& run)
{
    // A game that ends before it has read all of its input must not end the test.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        ADD_FAILURE() << "SIGPIPE cannot be ignored";
    }
    pipe_ends in{};
    if (run.input_source == input_from::pipe) {
        in = make_pipe();
    } else if (run.input_source == input_from::directory) {
        in.read_end = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else if (run.input_source == input_from::write_only_file) {
        in.read_end = open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    const pipe_ends err = make_pipe();
    pipe_ends out{};
    if (run.output == output_to::full_device) {
        out.write_end = open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else if (run.output != output_to::closed) {
        out = make_pipe();
    }
    if (run.output == output_to::pipe_without_reader) {
        close(out.read_end);
        out.read_end = -1;
    }
    std::vector<std::string> command(game_command.begin(), game_command.end());
    command.insert(command.end(), run.arguments.begin(), run.arguments.end());
    child_setup setup;
    setup.in = in.read_end;
    setup.out = out.write_end;
    setup.err = err.write_end;
    setup.sigpipe_ignored = run.sigpipe_ignored;
    const pid_t child = start_program(command, setup);
    close(in.read_end);
    close(out.write_end);
    close(err.write_end);
    // The game's input flows in while its output is read.
    std::thread feeder;
    if (in.write_end >= 0) {
        feeder = std::thread(feed, in.write_end, run.input, run.endless_input);
    }

    run_result result;
    const auto until_end = [](const std::string&) { return false; };
    if (out.read_end >= 0) {
        read_until(out.read_end, result.output, until_end);
        close(out.read_end);
    }
    read_until(err.read_end, result.errors, until_end);
    close(err.read_end);
    result.status = wait_for_exit(child);
    if (feeder.joinable()) {
        feeder.join();
    }
    return result;
}

run_result run_through_pipes(const std::string& input, const std::vector<std::string>& arguments)
{
    run_setup run;
    run.input = input;
    run.arguments = arguments;
    return run_game(run);
}

struct pipe_case {
    const char* name = nullptr;
    std::vector<std::string> arguments;
    std::string input;
    std::string output;
    int exit_status = 0;
};

void PrintTo(const pipe_case& c, std::ostream* out)
{
    *out << c.name;
}

std::string pipe_case_name(const testing::TestParamInfo<pipe_case>& info)
{
    return info.param.name;
}

class game_through_pipes : public testing::TestWithParam<pipe_case> {};

TEST_P(game_through_pipes, writes_the_exact_output_and_exit_status)
{
    const pipe_case& expected = GetParam();
    const run_result run = run_through_pipes(expected.input, expected.arguments);
    ASSERT_TRUE(run.status.has_value()) << "the game did not end; it wrote:\n" << run.output;
    const std::string expected_output = with_line_break(expected.output, game_line_break);
    EXPECT_EQ(run.output, expected_output) << source_of_difference(expected_output, run.output);
    EXPECT_EQ(run.errors, "");
    ASSERT_TRUE(WIFEXITED(*run.status)) << "wait status " << *run.status;
    EXPECT_EQ(WEXITSTATUS(*run.status), expected.exit_status);
}

INSTANTIATE_TEST_SUITE_P(
    program, game_through_pipes,
    testing::Values(
        pipe_case{"line_breaks_of_windows_in_the_input",
                  {},
                  with_line_break(documented_game_input, "\r\n"),
                  documented_game_output,
                  0},
        pipe_case{"arguments_are_ignored", {"--help", "-v", "7"}, documented_game_input, documented_game_output, 0},
        pipe_case{"whole_game_on_one_line_without_a_line_break",
                  {},
                  "1 1 1 1",
                  banner + prompt(21) + takes(4) + prompt(16) + takes(4) + prompt(11) + takes(4) + prompt(6) +
                      takes(4) + wins,
                  0},
        pipe_case{"input_ends_within_the_game",
                  {},
                  "2\n3\n",
                  banner + prompt(21) + takes(3) + prompt(16) + takes(2) + prompt(11) + ended,
                  1},
        pipe_case{"text_that_is_no_number",
                  {},
                  "three\n3,4\n",
                  banner + prompt(21) + invalid + prompt(21) + invalid + prompt(21) + ended,
                  1},
        pipe_case{"signs_and_punctuation",
                  {},
                  "-\n+ 2\n.\n",
                  banner + prompt(21) + invalid + prompt(21) + invalid + prompt(21) + invalid + prompt(21) + ended,
                  1},
        pipe_case{"number_beyond_32_bits_at_the_end",
                  {},
                  "4294967296",
                  banner + prompt(21) + invalid + prompt(21) + ended,
                  1}),
    pipe_case_name);

// The dialogue's own cases, played by the built game.
std::vector<pipe_case> through_pipes(const std::vector<dialogue_case>& dialogues)
{
    std::vector<pipe_case> cases(dialogues.size());
    std::transform(dialogues.begin(), dialogues.end(), cases.begin(), [](const dialogue_case& dialogue) {
        return pipe_case{
            dialogue.name, {}, dialogue.input, dialogue.output, dialogue.end == game_end::computer_won ? 0 : 1};
    });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(whole_games, game_through_pipes, testing::ValuesIn(through_pipes(whole_games())),
                         pipe_case_name);
INSTANTIATE_TEST_SUITE_P(values_out_of_range, game_through_pipes,
                         testing::ValuesIn(through_pipes(values_out_of_range())), pipe_case_name);
INSTANTIATE_TEST_SUITE_P(read_rules, game_through_pipes, testing::ValuesIn(through_pipes(read_rules())),
                         pipe_case_name);
INSTANTIATE_TEST_SUITE_P(reads_without_a_number, game_through_pipes,
                         testing::ValuesIn(through_pipes(reads_without_a_number())), pipe_case_name);

} // namespace

namespace {

// That errors are message and reason on a line, or message and some
// reason where reason is nullptr.
void expect_failure_message(const std::string& errors, const std::string& message, const char* reason)
{
    if (reason != nullptr) {
        EXPECT_EQ(errors, with_line_break(message + reason + "\n", game_line_break));
    } else {
        EXPECT_EQ(errors.substr(0, message.size()), message);
        EXPECT_GT(errors.size(), message.size() + std::string_view(game_line_break).size());
    }
}

struct lost_output_case {
    const char* name;
    run_setup run;
    // The reason that the game gives after what it could not write, or
    // nullptr where the platform has words of its own for it.
    const char* reason;
};

void PrintTo(const lost_output_case& c, std::ostream* out)
{
    *out << c.name;
}

run_setup lost_output(output_to output, bool endless_input, bool sigpipe_ignored)
{
    run_setup run;
    run.input = endless_input ? "0\n" : documented_game_input;
    run.output = output;
    run.endless_input = endless_input;
    run.sigpipe_ignored = sigpipe_ignored;
    return run;
}

class game_whose_output_is_lost : public testing::TestWithParam<lost_output_case> {};

TEST_P(game_whose_output_is_lost, stops_at_once_and_says_why)
{
    const lost_output_case& expected = GetParam();
    if (expected.run.output == output_to::full_device && access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "this system has no /dev/full (macOS and the BSDs have none) to stand for a full disk";
    }
    const run_result run = run_game(expected.run);
    ASSERT_TRUE(run.status.has_value()) << "the game did not stop";
    expect_failure_message(run.errors, "matchsticks: cannot write the game's output: ", expected.reason);
    ASSERT_TRUE(WIFEXITED(*run.status)) << "wait status " << *run.status;
    EXPECT_EQ(WEXITSTATUS(*run.status), 2);
}

INSTANTIATE_TEST_SUITE_P(
    program, game_whose_output_is_lost,
    testing::Values(lost_output_case{"on_a_full_disk", lost_output(output_to::full_device, false, false),
                                     "No space left on device"},
                    lost_output_case{"on_a_full_disk_with_endless_input",
                                     lost_output(output_to::full_device, true, false), "No space left on device"},
                    lost_output_case{"when_it_is_closed", lost_output(output_to::closed, false, false),
                                     "Bad file descriptor"},
                    // Wine's C runtime calls a broken pipe an invalid argument.
                    lost_output_case{"when_its_reader_is_gone_and_sigpipe_is_ignored",
                                     lost_output(output_to::pipe_without_reader, true, true),
                                     game_has_sigpipe ? "Broken pipe" : nullptr}),
    [](const testing::TestParamInfo<lost_output_case>& info) { return std::string(info.param.name); });

TEST(game_whose_output_is_lost, is_ended_by_a_default_sigpipe_when_its_reader_is_gone)
{
    if (!game_has_sigpipe) {
        GTEST_SKIP() << "the game's platform has no SIGPIPE; there the write fails as when SIGPIPE is ignored";
    }
    const run_result run = run_game(lost_output(output_to::pipe_without_reader, true, false));
    ASSERT_TRUE(run.status.has_value()) << "the game did not stop";
    EXPECT_EQ(run.errors, "");
    ASSERT_TRUE(WIFSIGNALED(*run.status)) << "wait status " << *run.status;
    EXPECT_EQ(WTERMSIG(*run.status), SIGPIPE);
}

struct unreadable_input_case {
    const char* name;
    input_from input;
    // The reason that the game gives, or nullptr where the platform has
    // words of its own for it.
    const char* reason;
};

void PrintTo(const unreadable_input_case& c, std::ostream* out)
{
    *out << c.name;
}

class game_whose_input_cannot_be_read : public testing::TestWithParam<unreadable_input_case> {};

// A read that fails is no end of the input: the game says why and ends with
// the status of a failed input or output, not 1.
TEST_P(game_whose_input_cannot_be_read, stops_at_once_and_says_why)
{
    const unreadable_input_case& expected = GetParam();
    run_setup setup;
    setup.input_source = expected.input;
    const run_result run = run_game(setup);
    ASSERT_TRUE(run.status.has_value()) << "the game did not stop";
    EXPECT_EQ(run.output, with_line_break(banner + prompt(21) + ended, game_line_break));
    expect_failure_message(run.errors, "matchsticks: cannot read the game's input: ", expected.reason);
    ASSERT_TRUE(WIFEXITED(*run.status)) << "wait status " << *run.status;
    EXPECT_EQ(WEXITSTATUS(*run.status), 2);
}

INSTANTIATE_TEST_SUITE_P(program, game_whose_input_cannot_be_read,
                         // Wine's C runtime calls a directory and a closed stream invalid arguments.
                         testing::Values(unreadable_input_case{"when_it_is_a_directory", input_from::directory,
                                                               game_on_windows ? nullptr : "Is a directory"},
                                         unreadable_input_case{"when_it_is_open_for_writing_only",
                                                               input_from::write_only_file, "Bad file descriptor"},
                                         unreadable_input_case{"when_it_is_closed", input_from::closed,
                                                               game_on_windows ? nullptr : "Bad file descriptor"}),
                         [](const testing::TestParamInfo<unreadable_input_case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
