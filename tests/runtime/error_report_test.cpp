// The end of the program: the error report's bytes and where they go, the key prompt of an
// attended console, and what EndProgram restores or leaves on the screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/forwarding_backend.h"
#include "tests/support/headless_machine.h"
#include "tests/support/run_report.h"
#include "runtime/program.h"
#include "runtime/screen_services.h"
#include "runtime/system_services.h"
#include "tests/support/text_screen.h"

namespace tavik {
namespace {

using testing::HeadlessMachine;
using testing::RowText;

// Runs the body as a program on a fresh headless machine and returns all it sent to standard
// output. The exit code is expected to be 0 even when a service call in the body is refused, so a
// refusal shows in the text alone.
std::string OutputOf(const std::function<void()>& body, platform::HeadlessOptions options = {}) {
    HeadlessMachine machine(std::move(options));
    EXPECT_EQ(machine.run(body), 0);
    return machine.output;
}

// Gives the address of a report, such as the hex digits around the colon, or an empty string when
// the text does not end in one. Two outputs without an address would therefore compare equal, so a
// caller has to rule out the empty string first.
std::string AddressIn(const std::string& report) {
    std::smatch m;
    static const std::regex address(" at address ([0-9A-F]{4}:[0-9A-F]{4})\n$");
    return std::regex_search(report, m, address) ? m[1].str() : std::string();
}

TEST(ErrorReport, IsALineBreakTheMessageModuleAndAddressAndALineBreak) {
    // An empty stream makes the first ReadLine meet the end of input at once. The options hold
    // only a pointer to it, so it has to outlive the run.
    std::istringstream noInput;
    platform::HeadlessOptions redirected;
    redirected.redirectedInput = &noInput;
    // Each output is produced while the array is being built, one machine per entry, so the four
    // programs have ended before the loop looks at the first of them.
    const std::pair<std::string, std::string> cases[] = {
        {"Illegal function call", OutputOf([] { LocateCursor(0, 1); })},
        {"Overflow", OutputOf([] { RoundToInt(40000.0); })},
        {"Division by zero", OutputOf([] { Div32(1, 0); })},
        {"Input past end of file", OutputOf([] { ReadLine(""); }, redirected)},
    };
    for (const auto& [message, output] : cases) {
        SCOPED_TRACE(message);
        const std::string start = "\n" + message + " in module TAVIK    at address ";
        EXPECT_EQ(output.substr(0, start.size()), start);
        // The ten characters after the fixed text are four hex digits, a colon, four hex digits
        // and the line break. The exact size rules out a prompt or anything else after the report.
        EXPECT_EQ(output.size(), start.size() + 10);
        EXPECT_TRUE(std::regex_match(output.substr(start.size()), std::regex("[0-9A-F]{4}:[0-9A-F]{4}\n")))
            << output;
    }
}

TEST(ErrorReport, TheAddressNamesTheFailingCallSite) {
    // The address depends on where the service is called, so both refusals must go through this
    // one lambda. Writing DrawCircle out twice would give two call sites and break the equality
    // below.
    const auto circle = [](float radius, int colour) {
        SetScreenMode(Mode640);
        DrawCircle(10, 10, radius, colour);  // one call site for both refusals below
    };
    const std::string overflow = AddressIn(OutputOf([&] { circle(1e6f, 1); }));
    const std::string badColour = AddressIn(OutputOf([&] { circle(5, 300); }));
    const std::string elsewhere = AddressIn(OutputOf([] { LocateCursor(0, 1); }));
    const std::string overThere = AddressIn(OutputOf([] { RoundToInt(1e6); }));
    // Without this check two reports lacking an address would both give an empty string and the
    // next comparison would pass for nothing.
    ASSERT_NE(overflow, "");
    EXPECT_EQ(overflow, badColour);
    EXPECT_NE(overflow, elsewhere);
    EXPECT_NE(elsewhere, overThere);
    // Two separate lambdas on two machines, but the same call on the same source line: the address
    // must come out the same from run to run.
    EXPECT_EQ(AddressIn(OutputOf([] { LocateCursor(0, 1); })), AddressIn(OutputOf([] { LocateCursor(0, 1); })));
}

// Standard output is redirected on the headless machine: no prompt, no wait, and the keys
// typed ahead stay for the command line.
TEST(ErrorReport, WithStandardOutputRedirectedNothingWaits) {
    HeadlessMachine machine({.keys = "abc"});
    bool carriedOn = false;
    ASSERT_EQ(machine.run([&] {
                  // The refusal ends the program inside Div32, so control never comes back to set
                  // the flag.
                  Div32(1, 0);
                  carriedOn = true;
              }),
              0);
    EXPECT_FALSE(carriedOn);
    EXPECT_EQ(testing::ReportedMessage(machine.output), "Division by zero");
    EXPECT_EQ(machine.output.find("Hit any key"), std::string::npos);
    EXPECT_EQ(machine.backend->keysWaiting(), 3u);
}

// Says which of the two standard streams is the console; a false value means that stream is
// redirected.
struct ConsoleCase {
    const char* name;
    bool inputIsConsole, outputIsConsole;
};

class ReportOnConsole : public ::testing::TestWithParam<ConsoleCase> {};

// The prompt only when neither standard input nor output is redirected: then a pause, the
// keys typed ahead discarded, one key waited for, and a line break.
TEST_P(ReportOnConsole, PromptsForAKeyOnlyWhenNothingIsRedirected) {
    const auto [name, inputIsConsole, outputIsConsole] = GetParam();
    // Five keys wait before the program starts. Their number afterwards tells whether the end of
    // the program discarded them.
    auto backend = std::make_unique<testing::ConsoleBackend>(platform::HeadlessOptions{.keys = "typed"});
    backend->inputIsConsole = inputIsConsole;
    backend->outputIsConsole = outputIsConsole;
    // Column 99 lies outside the 80 columns, so the call is refused and the report follows. The
    // backend belongs to the test, so its screen and event list can still be read after RunProgram
    // returns.
    ASSERT_EQ(RunProgram([] { LocateCursor(1, 99); }, *backend), 0);
    const bool attended = inputIsConsole && outputIsConsole;
    const auto& v = backend->video();
    if (outputIsConsole) {
        EXPECT_EQ(backend->written, "");
        // The cursor starts on row 1, and the report's leading line break moves it down, so row 1
        // stays empty and the message stands on row 2. The closing line break leads to row 3.
        EXPECT_TRUE(std::regex_match(RowText(v, 2),
                                     std::regex("Illegal function call in module TAVIK    at address "
                                                "[0-9A-F]{4}:[0-9A-F]{4}")))
            << RowText(v, 2);
        EXPECT_EQ(RowText(v, 1), "");
        EXPECT_EQ(RowText(v, 3), "");
    } else {
        EXPECT_EQ(testing::ReportedMessage(backend->written), "Illegal function call");
    }
    if (attended) {
        // The discard comes after the pause, so keys struck during the pause go as well and cannot
        // answer the prompt.
        EXPECT_EQ(backend->events, (std::vector<std::string>{"pause", "discard", "wait"}));
        ASSERT_TRUE(backend->screenAtWait);
        // Row 3 stays blank between the report and the prompt. The line break after the key then
        // puts the cursor on row 5.
        EXPECT_EQ(RowText(*backend->screenAtWait, 4), "Hit any key to return to system");
        EXPECT_EQ(v.cursorRow, 5);
        EXPECT_EQ(v.cursorColumn, 1);
        EXPECT_EQ(backend->inner.keysWaiting(), 0u);
    } else {
        // The vector holds no element when the report went to the screen and a single "write" when
        // it went to redirected output. Neither case may pause, discard or wait.
        EXPECT_EQ(backend->events, (std::vector<std::string>(outputIsConsole ? 0 : 1, "write")));
        EXPECT_EQ(RowText(v, 4), "");
        EXPECT_EQ(backend->inner.keysWaiting(), 5u);
    }
}

INSTANTIATE_TEST_SUITE_P(Redirections, ReportOnConsole,
                         ::testing::Values(ConsoleCase{"Attended", true, true},
                                           ConsoleCase{"InputRedirected", false, true},
                                           ConsoleCase{"OutputRedirected", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test beside the parameterized suite of the same name. GoogleTest registers the other
// tests under the prefix Redirections/, so the two do not mix fixtures.
TEST(ReportOnConsole, BreakIsPrintedAtTheCursorThenThePromptFollows) {
    auto backend = std::make_unique<testing::ConsoleBackend>(platform::HeadlessOptions{.keys = "ab\x03xyz"});
    ASSERT_EQ(RunProgram([] { ReadLine(""); }, *backend), 0);
    ASSERT_TRUE(backend->screenAtWait);
    EXPECT_EQ(RowText(*backend->screenAtWait, 1), "ab*Break*");
    EXPECT_EQ(RowText(*backend->screenAtWait, 2), "");
    EXPECT_EQ(RowText(*backend->screenAtWait, 3), "Hit any key to return to system");
    // The first discard belongs to the break itself and drops the keys behind it, here "xyz". The
    // other three events are the usual prompt of an attended console.
    EXPECT_EQ(backend->events, (std::vector<std::string>{"discard", "pause", "discard", "wait"}));
    EXPECT_EQ(backend->inner.keysWaiting(), 0u);
}

// Counts how often the start-up display is set again.
class RestoreCounter : public testing::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    // Counts the call and still passes it on, so the test can check both the number of calls and
    // the screen they leave.
    void restoreStartupDisplay() override {
        ++restores;
        ForwardingBackend::restoreStartupDisplay();
    }
    int restores = 0;
};

struct EndCase {
    const char* name;
    int startupRows;
    std::vector<ScreenMode> modes;  // switched to before the text is printed
    bool setAgain;                  // the start-up display is set again, clearing the text
};

class EndProgramDisplay : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndProgramDisplay, LeavesTheTextOnlyOnTheStartUpDisplay) {
    const EndCase& c = GetParam();
    platform::HeadlessOptions options;
    options.startupRows = c.startupRows;
    auto backend = std::make_unique<RestoreCounter>(options);
    bool breakHandlingOff = false;
    ASSERT_EQ(RunProgram(
                  [&] {
                      // Has to be sampled while the program runs, because the setting is back on
                      // by the time RunProgram returns.
                      breakHandlingOff = !backend->inner.systemBreakHandling();
                      for (ScreenMode m : c.modes) SetScreenMode(m);
                      PrintText("bye", LineEnd::Break);
                      EndProgram();
                  },
                  *backend),
              0);
    const auto& v = backend->video();
    EXPECT_EQ(v.mode, machine::DisplayMode::Text);
    // Exactly one restore or none: a second one would go unnoticed on the screen, since the text
    // is already gone after the first.
    EXPECT_EQ(backend->restores, c.setAgain ? 1 : 0);
    EXPECT_EQ(RowText(v, 1), c.setAgain ? "" : "bye");
    EXPECT_TRUE(breakHandlingOff);
    EXPECT_TRUE(backend->inner.systemBreakHandling());
}

// What counts is the display at the end, not whether it was switched on the way. Going through
// Mode640 before ModeText gives 80 columns again and the text stays, while coming from Mode320
// leaves 40 columns and forces a restore. The last entry repeats the modes of the second with 50
// start-up rows, so the row count alone makes the difference.
INSTANTIATE_TEST_SUITE_P(
    Displays, EndProgramDisplay,
    ::testing::Values(EndCase{"NeverSwitched", 25, {}, false},
                      EndCase{"BackInEightyColumnText", 25, {Mode320, Mode640, ModeText}, false},
                      EndCase{"InAGraphicsMode", 25, {Mode640}, true},
                      EndCase{"InFortyColumnText", 25, {Mode320, ModeText}, true},
                      EndCase{"StartedWithFiftyRows", 50, {Mode320, Mode640, ModeText}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EndProgram, ARefusalEndsTheSameWay) {
    HeadlessMachine machine;
    ASSERT_EQ(machine.run([] {
                  SetScreenMode(Mode640);
                  // The refused colour ends the program while Mode640 is still set, without a call
                  // of EndProgram. Text mode and the system's break handling must come back on
                  // this path too.
                  SetColor(16);
              }),
              0);
    EXPECT_EQ(machine.video().mode, machine::DisplayMode::Text);
    EXPECT_TRUE(machine.backend->systemBreakHandling());
}

}  // namespace
}  // namespace tavik
