// The installed game started as a desktop's menu starts it: its desktop
// entry launched by GLib's gio, which opens a terminal window for it, on a
// virtual X display.  The test types into that window with X key events,
// as a person at the keyboard would.

#include "child_process.h"
#include "desktop_tools.h"
#include "documented_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct command_result {
    std::string output;
    std::optional<int> status;
};

// Runs command to its end, with what it writes on standard output.
command_result run(const std::vector<std::string>& command)
{
    std::array<int, 2> out{-1, -1};
    if (pipe(out.data()) != 0) {
        return {};
    }
    child_setup setup;
    setup.out = out[1];
    const pid_t child = start_program(command, setup);
    close(out[1]);
    command_result result;
    read_until(out[0], result.output, [](const std::string&) { return false; });
    close(out[0]);
    result.status = wait_for_exit(child);
    return result;
}

// Runs command to its end, with its standard streams on /dev/null, which
// whatever it starts can keep open as long as it likes.
std::optional<int> run_detached(const std::vector<std::string>& command)
{
    child_setup setup;
    setup.out = setup.err = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = start_program(command, setup);
    close(setup.out);
    return wait_for_exit(child);
}

bool succeeded(const command_result& result)
{
    return result.status && WIFEXITED(*result.status) && WEXITSTATUS(*result.status) == 0;
}

// The installed game's process, once it runs.
std::optional<pid_t> find_game()
{
    const std::filesystem::path game = std::filesystem::path(install_prefix) / "games" / "matchsticks";
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink(entry.path() / "exe", error);
        if (!error && program == game) {
            return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
        }
    }
    return std::nullopt;
}

// Whether the game's terminal is in line mode, as while the game reads a
// take, or nothing if it cannot be seen.
std::optional<bool> in_line_mode(pid_t game)
{
    const std::string terminal = "/proc/" + std::to_string(game) + "/fd/0";
    const int fd = open(terminal.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    termios mode{};
    const bool known = tcgetattr(fd, &mode) == 0;
    close(fd);
    if (!known) {
        return std::nullopt;
    }
    return (mode.c_lflag & ICANON) != 0;
}

class game_from_a_desktop_menu : public testing::Test {
  protected:
    void SetUp() override
    {
        // Xvfb picks a free display and writes its number.
        std::array<int, 2> out{-1, -1};
        ASSERT_EQ(pipe(out.data()), 0);
        child_setup setup;
        setup.out = out[1];
        display_server =
            start_program({xvfb_program, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"}, setup);
        close(out[1]);
        std::string number;
        const bool started =
            read_until(out[0], number, [](const std::string& text) { return text.find('\n') != std::string::npos; });
        close(out[0]);
        ASSERT_TRUE(started) << "Xvfb gave no display";
        display = "DISPLAY=:" + number.substr(0, number.find('\n'));
    }

    void TearDown() override
    {
        if (display_server > 0) {
            kill(display_server, SIGTERM);
            wait_for_exit(display_server);
        }
    }

    // An X client or a launcher on the display, with the installed game's
    // folders first.
    [[nodiscard]] std::vector<std::string> on_the_display(std::vector<std::string> command) const
    {
        const char* path = std::getenv("PATH");
        const std::string prefix = install_prefix;
        const std::string games_first = prefix + "/games:" + (path != nullptr ? path : "/usr/bin:/bin");
        std::vector<std::string> with_environment{env_program, display, "PATH=" + games_first,
                                                  "XDG_DATA_DIRS=" + prefix + "/share:/usr/share"};
        with_environment.insert(with_environment.end(), command.begin(), command.end());
        return with_environment;
    }

    [[nodiscard]] command_result xdotool(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> command{xdotool_program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run(on_the_display(command));
    }

    [[nodiscard]] bool terminal_window_open() const
    {
        return succeeded(xdotool({"search", "--class", "xterm"}));
    }

    pid_t display_server = -1;
    std::string display;
};

TEST_F(game_from_a_desktop_menu, opens_in_a_terminal_window_that_waits_for_a_key_after_the_game)
{
    const std::string entry = std::string(install_prefix) + "/share/applications/matchsticks.desktop";
    const std::optional<int> launched = run_detached(on_the_display({gio_program, "launch", entry}));
    ASSERT_TRUE(launched && WIFEXITED(*launched) && WEXITSTATUS(*launched) == 0) << "gio could not launch the game";
    const command_result window = xdotool({"search", "--sync", "--class", "xterm"});
    ASSERT_TRUE(succeeded(window)) << "no terminal window opened";
    const std::string window_id = window.output.substr(0, window.output.find('\n'));

    std::optional<pid_t> game;
    ASSERT_TRUE(eventually([&game] { return (game = find_game()).has_value(); })) << "the game did not start";

    // The documented game, typed value by value with Enter.
    ASSERT_TRUE(succeeded(xdotool({"windowfocus", "--sync", window_id})));
    for (const char* value : documented_game_typed) {
        ASSERT_TRUE(succeeded(xdotool({"type", "--delay", "20", std::string(value) + "\n"})));
    }
    // Out of line mode, or gone, the game has stopped reading takes.
    ASSERT_TRUE(eventually([&game] { return in_line_mode(*game) != true; }));
    ASSERT_EQ(in_line_mode(*game), false) << "the game did not come to its key wait";

    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(terminal_window_open()) << "the window closed without a key press";
    ASSERT_TRUE(succeeded(xdotool({"key", "shift"})));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(in_line_mode(*game), false) << "Shift alone ended the key wait";
    EXPECT_TRUE(terminal_window_open()) << "Shift alone closed the window";

    ASSERT_TRUE(succeeded(xdotool({"key", "a"})));
    EXPECT_TRUE(eventually([this] { return !terminal_window_open(); })) << "the window stayed open after a key";
}

} // namespace
