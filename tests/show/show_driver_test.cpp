// The show from entry to exit on the headless machine: the order of the stages and modes,
// the seed, and what happens to the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/headless_machine.h"
#include "runtime/service_hooks.h"
#include "show/driver.h"

namespace tavik {
namespace {

struct TracedRun {
    std::vector<std::string> lines;
    int exitCode = -1;
    std::size_t keysLeft = 0;
};

TracedRun RunShow(platform::HeadlessOptions options) {
    TracedRun run;
    testing::HeadlessMachine machine(std::move(options));
    ServiceHooks hooks;
    hooks.trace = [&](std::string_view l) { run.lines.emplace_back(l); };
    SetServiceHooks(hooks);
    run.exitCode = machine.run(ShowDriver);
    SetServiceHooks({});
    run.keysLeft = machine.backend->keysWaiting();
    return run;
}

std::vector<std::string> ModeSwitches(const TracedRun& run) {
    std::vector<std::string> modes;
    for (const auto& l : run.lines)
        if (l.rfind("SetScreenMode", 0) == 0) modes.push_back(l);
    return modes;
}

TEST(ShowDriver, ClearsThenPassesThroughTheThreeModesAndEndsWithZero) {
    const TracedRun run = RunShow({.keys = "\r", .keyAtPoll = 3});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ModeSwitches(run), (std::vector<std::string>{"SetScreenMode Mode320",
                                                           "SetScreenMode Mode640",
                                                           "SetScreenMode ModeText"}));
    EXPECT_EQ(run.lines.front(), "ClearScreen");  // on the start-up text screen, before any switch
}

TEST(ShowDriver, TheFirstKeyFoundEndsTheCycleAndLaterKeysStayInTheBuffer) {
    // Enter ends the intro; "a" is found by the first poll; "bc" are never read.
    const TracedRun run = RunShow({.keys = "\rabc"});
    std::size_t polls = 0;
    for (const auto& l : run.lines) polls += l.rfind("PollKey", 0) == 0;
    EXPECT_EQ(polls, 1u);
    EXPECT_EQ(run.keysLeft, 2u);
    const auto poll = std::find(run.lines.begin(), run.lines.end(), "PollKey -> \"a\"");
    ASSERT_NE(poll, run.lines.end());
    EXPECT_EQ(*(poll + 1), "SetScreenMode ModeText");
}

TEST(ShowDriver, ExtendedKeysEndTheShowAndCtrlBreakDoesNot) {
    // Ctrl+Break ({0,0}) is dropped by the poll; the arrow key after it ends the show.
    const TracedRun run = RunShow({.keys = std::string("\r\0\0\0H", 5)});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "PollKey -> \"\\x00H\""), run.lines.end());
    EXPECT_EQ(run.keysLeft, 0u);
}

TEST(ShowDriver, EqualTimesOfDayDrawTheSamePicturesAndOthersDoNot) {
    auto cycle = [](double time) {
        TracedRun run = RunShow({.timeOfDay = time, .keys = "\r", .keyAtPoll = 500});
        auto start = std::find(run.lines.begin(), run.lines.end(), "SetScreenMode Mode640");
        return std::vector<std::string>(start, run.lines.end());
    };
    EXPECT_EQ(cycle(43200.25), cycle(43200.25));
    EXPECT_NE(cycle(43200.25), cycle(3600));
}

}  // namespace
}  // namespace tavik
