// The Windows game at a Windows console: Wine turns the pseudo-terminal that
// the test drives into one.  Wine's console writes cursor-control sequences
// between the characters, so the test renders the terminal's screen and
// compares what a person would see.

#include "child_process.h"
#include "console_mode_probe.h"
#include "documented_game.h"
#include "game_in_a_terminal.h"
#include "game_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

namespace {

constexpr int rows = terminal_rows;
constexpr int columns = terminal_columns;

constexpr std::string_view probed = "console input mode: [";

// The probe's line, with nothing between the mode's brackets.
std::string probe_line()
{
    return std::string(probed) + "]\n";
}

// screen with nothing between the brackets of each mode that the probe
// wrote, as far as it is on the screen, that is.
std::string without_modes(std::string screen)
{
    for (std::size_t found = screen.find(probed); found != std::string::npos; found = screen.find(probed, found + 1)) {
        const std::size_t begin = found + probed.size();
        const std::size_t end = screen.find_first_of("]\n", begin);
        screen.erase(begin, end == std::string::npos ? std::string::npos : end - begin);
    }
    return screen;
}

// The text on a terminal's screen, from all that was written to it.
class rendered_screen {
  public:
    explicit rendered_screen(int master)
        : terminal(vterm_new(rows, columns), vterm_free), screen(vterm_obtain_screen(terminal.get())), master(master)
    {
        vterm_set_utf8(terminal.get(), 1);
        // Answers to the console's questions, such as where the cursor is,
        // go back to it as a terminal's would.
        vterm_output_set_callback(terminal.get(), answer, &this->master);
        vterm_screen_reset(screen, 1);
    }

    void write(const std::string& bytes)
    {
        vterm_input_write(terminal.get(), bytes.data(), bytes.size());
    }

    // Each line without its trailing blanks, and no empty lines at the end.
    [[nodiscard]] std::string text() const
    {
        std::string all;
        for (int row = 0; row < rows; ++row) {
            std::string line;
            for (int column = 0; column < columns; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
                line += cell.chars[0] == 0 ? ' ' : static_cast<char>(cell.chars[0]);
            }
            line.erase(line.find_last_not_of(' ') + 1);
            all += line + '\n';
        }
        all.erase(all.find_last_not_of('\n') + 1);
        return all;
    }

  private:
    static void answer(const char* bytes, std::size_t length, void* master)
    {
        if (::write(*static_cast<int*>(master), bytes, length) < 0) {
            ADD_FAILURE() << "the console's question went unanswered";
        }
    }

    std::unique_ptr<VTerm, void (*)(VTerm*)> terminal;
    VTermScreen* screen;
    int master;
};

class windows_game_at_a_console : public game_in_a_terminal {
  protected:
    void SetUp() override
    {
        game_in_a_terminal::SetUp();
        screen = std::make_unique<rendered_screen>(pty.master);
    }

    [[nodiscard]] bool console_restores_the_mode() const override
    {
        return true;
    }

    // Waits until the screen shows text, line by line, with the lines that
    // a terminal shows for each line break; fails as soon as it shows
    // anything else.  Where the screen holds a mode that the probe wrote,
    // text has the mode's brackets with nothing between them.
    testing::AssertionResult await_screen(const std::string& text)
    {
        const auto judge = [&](const std::string& bytes) {
            screen->write(bytes.substr(rendered));
            rendered = bytes.size();
            return compare_shown(text, without_modes(screen->text()));
        };
        if (read_while_expected(pty.master, written, judge, [this] { return game_ended(); }) != shown_so_far::all) {
            return testing::AssertionFailure() << difference(text, without_modes(screen->text()));
        }
        return testing::AssertionSuccess();
    }

    // Waits until Wine's console has taken the terminal out of line mode
    // and echo, which it does once the game first reads.  Keys typed before
    // then would be echoed by the terminal as well as by the console.
    [[nodiscard]] bool await_console() const
    {
        return await_mode_without(ECHO);
    }

    // Types four takes on one line once the first prompt is on the screen,
    // after what before shows, and the console reads; returns the screen
    // at the end of the game.
    std::string type_four_takes_at_the_first_prompt(const std::string& before = "")
    {
        const std::string at_the_prompt = before + banner + prompt(21);
        EXPECT_TRUE(await_screen(at_the_prompt));
        EXPECT_TRUE(await_console());
        type("1 2 3 4\r");
        return at_the_prompt + "1 2 3 4\n" + answers_to({1, 2, 3, 4});
    }

    std::unique_ptr<rendered_screen> screen;
    // All that the console wrote, and how much of it is on the screen.
    std::string written;
    std::size_t rendered = 0;
};

// text as the screen shows it: the line after its last line break is empty.
std::string as_shown(std::string text)
{
    text.erase(text.find_last_not_of('\n') + 1);
    return text;
}

// The documented game as the console shows it: what the player types is its
// echo, Enter included.
TEST_F(windows_game_at_a_console, shows_the_documented_game_and_then_waits_for_a_key)
{
    std::string shown;
    for (std::size_t turn = 0; turn < documented_game_typed.size(); ++turn) {
        shown += documented_game_shown.at(turn);
        ASSERT_TRUE(await_screen(as_shown(shown)));
        ASSERT_TRUE(await_console());
        type(documented_game_typed.at(turn) + std::string("\r"));
        shown += documented_game_typed.at(turn);
    }
    ASSERT_TRUE(await_screen(as_shown(shown + documented_game_shown.back())));
    EXPECT_TRUE(still_running_after(child, 500ms)) << "the game ended without a key press";
    type("x");
    end_game();
    ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    expect_terminal_as_it_was();
}

struct key_case {
    const char* name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    const char* bytes;
};

void PrintTo(const key_case& c, std::ostream* out)
{
    *out << c.name;
}

class key_at_the_console : public windows_game_at_a_console, public testing::WithParamInterface<key_case> {};

TEST_P(key_at_the_console, ends_the_game_with_status_0_and_the_terminal_restored)
{
    const std::string end_of_game = type_four_takes_at_the_first_prompt();
    ASSERT_TRUE(await_screen(as_shown(end_of_game)));
    ASSERT_TRUE(still_running_after(child, 500ms)) << "the game ended without a key press";
    type(GetParam().bytes);
    end_game();
    ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    expect_terminal_as_it_was();
}

INSTANTIATE_TEST_SUITE_P(program, key_at_the_console,
                         testing::Values(key_case{"letter", "x"}, key_case{"enter", "\r"},
                                         key_case{"cursor_up", "\x1b[A"}, key_case{"home", "\x1b[H"},
                                         key_case{"page_down", "\x1b[6~"}, key_case{"insert", "\x1b[2~"},
                                         key_case{"f1", "\x1bOP"}, key_case{"f5", "\x1b[15~"},
                                         // Ctrl+C ends the wait as a key.  Wine's console at a
                                         // terminal gives it as a key in any mode, so this case
                                         // cannot show that the game's mode keeps it from being
                                         // a signal; on Windows, the mode cleared does that, and
                                         // the probe that runs the game below reads that mode.
                                         key_case{"ctrl_c", "\x03"}),
                         [](const testing::TestParamInfo<key_case>& info) { return std::string(info.param.name); });

// A Unix path as Wine's drive Z: has it.
std::string on_drive_z(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

// The game in one console between two runs of a program that writes the
// console's mode: cmd /c "probe & game & probe".
class windows_game_between_two_probes : public windows_game_at_a_console {
  protected:
    void start_game() override
    {
        std::vector<std::string> command(game_command.begin(), std::prev(game_command.end()));
        const std::string probe = on_drive_z(console_mode_probe);
        command.insert(command.end(), {"cmd", "/c", probe + " & " + on_drive_z(game_command.back()) + " & " + probe});
        start_in_the_terminal(command);
    }
};

// The modes that the probe wrote on the screen, in turn; a mode whose
// closing bracket is not on the screen yet is not counted.
std::vector<std::string> probed_modes(const std::string& screen)
{
    std::vector<std::string> modes;
    for (std::size_t found = screen.find(probed); found != std::string::npos; found = screen.find(probed, found + 1)) {
        const std::size_t begin = found + probed.size();
        const std::size_t end = screen.find(']', begin);
        if (end == std::string::npos) {
            break;
        }
        modes.push_back(screen.substr(begin, end - begin));
    }
    return modes;
}

TEST_F(windows_game_between_two_probes, leaves_the_console_in_the_mode_that_it_had_before)
{
    const std::string end_of_game = type_four_takes_at_the_first_prompt(probe_line());
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(await_screen(as_shown(end_of_game)));
    ASSERT_TRUE(still_running_after(child, 500ms)) << "the game ended without a key press";
    type("x");
    ASSERT_TRUE(await_screen(as_shown(end_of_game + probe_line())));
    end_game();
    ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    const std::vector<std::string> modes = probed_modes(screen->text());
    EXPECT_NE(modes.front(), "none");
    EXPECT_EQ(modes.back(), modes.front()) << "the screen shows:\n" << screen->text();
    expect_terminal_as_it_was();
}

// The game run by the probe in its console, which writes the console's
// mode before the game and again when the mode changes: probe --while game.
class windows_game_under_a_probe : public windows_game_at_a_console {
  protected:
    void start_game() override
    {
        std::vector<std::string> command(game_command.begin(), std::prev(game_command.end()));
        command.insert(command.end(), {on_drive_z(console_mode_probe), "--while", on_drive_z(game_command.back())});
        start_in_the_terminal(command);
    }
};

struct console_input_flag {
    // cppcheck-suppress unusedStructMember ; read through a structured binding
    unsigned long flag;
    // cppcheck-suppress unusedStructMember ; read through a structured binding
    const char* name;
};

// The flags of a console's input mode that the key wait must clear, with
// the values that Windows' headers give them.
constexpr std::array<console_input_flag, 3> console_input_flags{{{0x1, "processed input (ENABLE_PROCESSED_INPUT)"},
                                                                 {0x2, "line input (ENABLE_LINE_INPUT)"},
                                                                 {0x4, "echo (ENABLE_ECHO_INPUT)"}}};

TEST_F(windows_game_under_a_probe, waits_for_the_key_with_no_processed_input_line_input_or_echo)
{
    const std::string end_of_game = type_four_takes_at_the_first_prompt(probe_line());
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(await_screen(as_shown(end_of_game + probe_line())));
    const std::vector<std::string> modes = probed_modes(screen->text());
    type("x");
    end_game();
    ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    ASSERT_EQ(modes.size(), 2U);
    const std::string& before = modes.front();
    const std::string& during = modes.back();
    ASSERT_NE(before, "none");
    const unsigned long mode_before = std::stoul(before, nullptr, 16);
    const unsigned long mode_during = std::stoul(during, nullptr, 16);
    // Each is on at the console before the game, so the probe can see it.
    for (const auto& [flag, name] : console_input_flags) {
        EXPECT_NE(mode_before & flag, 0U) << name << " is off before the game, in mode " << before;
        EXPECT_EQ(mode_during & flag, 0U) << name << " is on in the wait, in mode " << during;
    }
    expect_terminal_as_it_was();
}

} // namespace
