#include "dialogue_cases.h"
#include "game.h"
#include "game_texts.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

struct played {
    std::string output;
    game_end end;
};

played play(const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out;
    const game_end end = play_game(in, out);
    return {out.str(), end};
}

// Whether the game wrote exactly expected; if not, where it differs, in a
// few lines.
testing::AssertionResult wrote_exactly(const std::string& written, const std::string& expected)
{
    const std::string difference = first_difference(expected, written);
    if (difference.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << difference;
}

class dialogue : public testing::TestWithParam<dialogue_case> {};

TEST_P(dialogue, writes_exactly_the_expected_output)
{
    const dialogue_case& expected = GetParam();
    const played game = play(expected.input);
    EXPECT_TRUE(wrote_exactly(game.output, expected.output));
    EXPECT_EQ(game.end, expected.end);
}

INSTANTIATE_TEST_SUITE_P(whole_games, dialogue, testing::ValuesIn(whole_games()), dialogue_case_name);
INSTANTIATE_TEST_SUITE_P(values_out_of_range, dialogue, testing::ValuesIn(values_out_of_range()), dialogue_case_name);
INSTANTIATE_TEST_SUITE_P(read_rules, dialogue, testing::ValuesIn(read_rules()), dialogue_case_name);
INSTANTIATE_TEST_SUITE_P(reads_without_a_number, dialogue, testing::ValuesIn(reads_without_a_number()),
                         dialogue_case_name);

TEST(play_game, every_run_of_valid_takes_ends_in_the_computers_win)
{
    // The computer answers every take t with 5 - t, so the player faces 21,
    // 16, 11 and 6 whatever is taken, and the fourth take ends the game.
    for (int run = 0; run < 4 * 4 * 4 * 4; ++run) {
        std::string input;
        std::string output = banner;
        int remaining = 21;
        for (int turn = 0, rest = run; turn < 4; ++turn, rest /= 4) {
            const int take = rest % 4 + 1;
            input += std::to_string(take) + "\n";
            output += prompt(remaining) + takes(5 - take);
            remaining -= 5;
        }
        output += wins;
        const played game = play(input);
        EXPECT_TRUE(wrote_exactly(game.output, output)) << "input " << input;
        EXPECT_EQ(game.end, game_end::computer_won) << "input " << input;
        // Where one run fails the others fail alike; it says all.
        if (HasFailure()) {
            return;
        }
    }
}

// An output with room for a fixed number of characters, which then fails
// as a full disk does.
class output_with_room : public std::streambuf {
  public:
    explicit output_with_room(std::size_t room) : room(room) {}

    [[nodiscard]] const std::string& written() const
    {
        return text;
    }

  protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        if (text.size() == room) {
            return traits_type::eof();
        }
        text += traits_type::to_char_type(c);
        return c;
    }

  private:
    std::size_t room;
    std::string text;
};

struct lost_output_case {
    const char* name;
    std::string input;
    // All that the game writes when its output does not fail.
    std::string output;
    // How much of it reaches the output before the output fails.
    std::size_t room;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::string input_left_unread;
};

void PrintTo(const lost_output_case& c, std::ostream* out)
{
    *out << c.name;
}

class output_that_fails : public testing::TestWithParam<lost_output_case> {};

TEST_P(output_that_fails, stops_the_game_before_it_reads_again)
{
    const lost_output_case& expected = GetParam();
    std::istringstream in(expected.input);
    output_with_room output(expected.room);
    std::ostream out(&output);
    EXPECT_EQ(play_game(in, out), game_end::output_failed);
    EXPECT_TRUE(wrote_exactly(output.written(), expected.output.substr(0, expected.room)));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected.input_left_unread);
}

// The player takes 1 on every turn.
std::string game_of_ones_output()
{
    return banner + prompt(21) + takes(4) + prompt(16) + takes(4) + prompt(11) + takes(4) + prompt(6) + takes(4) + wins;
}

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    play_game, output_that_fails,
    testing::Values(
        lost_output_case{"within_the_banner", "1\n", banner + prompt(21), 10, "1\n"},
        lost_output_case{"at_the_last_character_of_the_first_prompt", "1\n", banner + prompt(21),
                         (banner + prompt(21)).size() - 1, "1\n"},
        lost_output_case{"within_the_reply_to_a_take", "1\n2\n", banner + prompt(21) + takes(4) + prompt(16),
                         (banner + prompt(21)).size() + 3, "\n2\n"},
        lost_output_case{"within_the_message_for_an_invalid_value", "9\n1\n",
                         banner + prompt(21) + invalid + prompt(21), (banner + prompt(21)).size() + 5, "\n1\n"},
        lost_output_case{"among_many_invalid_values", repeated("0\n", 1000), banner + prompt(21) + invalid + prompt(21),
                         (banner + prompt(21) + invalid).size() + 1, "\n" + repeated("0\n", 999)},
        lost_output_case{"at_the_last_character_of_the_win", "1 1 1 1 1", game_of_ones_output(),
                         game_of_ones_output().size() - 1, " 1"},
        lost_output_case{"at_the_line_break_after_the_input_ended", "", banner + prompt(21) + ended,
                         (banner + prompt(21)).size(), ""}),
    [](const testing::TestParamInfo<lost_output_case>& info) { return std::string(info.param.name); });

} // namespace
