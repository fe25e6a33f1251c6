/*
 * Checks ParseScrCommandLine from both sides: one table of argument lists must yield an exact
 * action and window number, the other must yield BadUsage with a prefixed message on a single
 * line. Both tests join the arguments into a string, so that a failure names the row it came from.
 */
#include "platform/windows/scr_command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavik::platform {
namespace {

struct Case {
    std::vector<std::string_view> args;
    ScrAction action;
    std::uintptr_t window;
};

// Every form Windows and its tools write: the settings dialog's /p:HWND and /c:HWND, the
// control panel's /p HWND, upper case from some launchers, a dash, and none at all.
TEST(ScrCommandLine, TheFormsWindowsWrites) {
    // No arguments at all means configure. A window number may follow its letter after a colon or
    // stand as the next argument, and the window is 0 where none is given.
    const std::vector<Case> cases{
        {{}, ScrAction::Configure, 0},
        {{"/c"}, ScrAction::Configure, 0},
        {{"/C:1234"}, ScrAction::Configure, 1234},
        {{"/c", "99"}, ScrAction::Configure, 99},
        {{"/s"}, ScrAction::Saver, 0},
        {{"/S"}, ScrAction::Saver, 0},
        {{"-s"}, ScrAction::Saver, 0},
        {{"/p", "65552"}, ScrAction::Preview, 65552},
        {{"/P:65552"}, ScrAction::Preview, 65552},
        {{"-p", "7"}, ScrAction::Preview, 7},
        {{"/?"}, ScrAction::Help, 0},
        {{"-?"}, ScrAction::Help, 0},
    };
    for (const Case& c : cases) {
        const ScrCommand command = ParseScrCommandLine(c.args);
        std::string shown;
        for (auto a : c.args) shown += std::string(a) + ' ';
        EXPECT_EQ(command.action, c.action) << shown << command.error;
        EXPECT_EQ(command.window, c.window) << shown;
    }
}

TEST(ScrCommandLine, RefusesWhatItCannotRunWithOneLine) {
    // Preview needs a window above 0, so a bare /p, a 0, a negative number and 12x all fail. /s
    // and /? take nothing after them, and /c:1 takes no second number.
    const std::vector<std::vector<std::string_view>> bad{
        {"/p"}, {"/p:"}, {"/p", "0"}, {"/p", "12x"}, {"/p:-5"}, {"/s", "5"}, {"/s:5"}, {"/x"}, {"/sx"},
        {"s"}, {"/"}, {"/s", "/s"}, {"/c:1", "2"}, {"/p", "1", "2"},
        {"/?", "/s"}, {"/?x"},
    };
    for (const auto& args : bad) {
        const ScrCommand command = ParseScrCommandLine(args);
        std::string shown;
        for (auto a : args) shown += std::string(a) + ' ';
        EXPECT_EQ(command.action, ScrAction::BadUsage) << shown;
        EXPECT_TRUE(command.error.starts_with("tavik.scr: ")) << command.error;
        EXPECT_EQ(command.error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace tavik::platform
