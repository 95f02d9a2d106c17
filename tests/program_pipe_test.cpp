// The built game with its standard streams on pipes and no terminal at all,
// as in a script or in CI: it must never wait for a key there.  The same
// cases run against the Windows build of the game under Wine.

#include "child_process.h"
#include "game_command.h"
#include "game_texts.h"

#include <gtest/gtest.h>

#include <csignal>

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

run_result run_through_pipes(const std::string& input, const std::vector<std::string>& arguments)
{
    // A game that ends before it has read all of its input must not end the test.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        ADD_FAILURE() << "SIGPIPE cannot be ignored";
    }
    const pipe_ends in = make_pipe();
    const pipe_ends out = make_pipe();
    const pipe_ends err = make_pipe();
    std::vector<std::string> command(game_command.begin(), game_command.end());
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t child = start_program(command, in.read_end, out.write_end, err.write_end, false);
    close(in.read_end);
    close(out.write_end);
    close(err.write_end);
    if (!input.empty() && write(in.write_end, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        ADD_FAILURE() << "the game did not take all of its input";
    }
    close(in.write_end);

    run_result result;
    const auto until_end = [](const std::string&) { return false; };
    read_until(out.read_end, result.output, until_end);
    read_until(err.read_end, result.errors, until_end);
    close(out.read_end);
    close(err.read_end);
    result.status = wait_for_exit(child);
    return result;
}

struct pipe_case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    std::string output;
    int exit_status;
};

void PrintTo(const pipe_case& c, std::ostream* out)
{
    *out << c.name;
}

class game_through_pipes : public testing::TestWithParam<pipe_case> {};

TEST_P(game_through_pipes, writes_the_exact_output_and_exit_status)
{
    const pipe_case& expected = GetParam();
    const run_result run = run_through_pipes(expected.input, expected.arguments);
    ASSERT_TRUE(run.status.has_value()) << "the game did not end; it wrote:\n" << run.output;
    EXPECT_EQ(run.output, with_line_break(expected.output, game_line_break));
    EXPECT_EQ(run.errors, "");
    ASSERT_TRUE(WIFEXITED(*run.status)) << "wait status " << *run.status;
    EXPECT_EQ(WEXITSTATUS(*run.status), expected.exit_status);
}

INSTANTIATE_TEST_SUITE_P(
    program, game_through_pipes,
    testing::Values(
        pipe_case{"documented_game", {}, "1\n9\n2\n3\n4\n", documented_game_output(), 0},
        pipe_case{"line_breaks_of_windows_in_the_input", {}, "1\r\n9\r\n2\r\n3\r\n4\r\n", documented_game_output(), 0},
        pipe_case{"arguments_are_ignored", {"--help", "-v", "7"}, "1\n9\n2\n3\n4\n", documented_game_output(), 0},
        pipe_case{"whole_game_on_one_line_without_a_line_break",
                  {},
                  "1 1 1 1",
                  banner + prompt(21) + takes(4) + prompt(16) + takes(4) + prompt(11) + takes(4) + prompt(6) +
                      takes(4) + wins,
                  0},
        pipe_case{"empty_input", {}, "", banner + prompt(21) + ended, 1},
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
    [](const testing::TestParamInfo<pipe_case>& info) { return std::string(info.param.name); });

} // namespace
