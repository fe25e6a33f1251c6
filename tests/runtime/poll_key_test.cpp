// PollKey: one key from the buffer, in order, as one or two characters, never waiting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless_machine.h"
#include "runtime/screen_services.h"
#include "tests/support/text_screen.h"

namespace tavik {
namespace {

using namespace std::string_literals;

struct PollCase {
    const char* name;
    std::string keys;
    std::vector<std::string> polls;  // what successive polls return
};

class PollKeys : public ::testing::TestWithParam<PollCase> {};

TEST_P(PollKeys, TakesOneKeyAPollInOrder) {
    testing::HeadlessMachine machine({.keys = GetParam().keys});
    std::vector<std::string> polls;
    ASSERT_EQ(machine.run([&] {
                  // The expected list sets the number of polls. An empty string at its end shows
                  // that a poll on an empty buffer returns at once.
                  for (std::size_t n = 0; n < GetParam().polls.size(); ++n) polls.push_back(PollKey());
              }),
              0);
    EXPECT_EQ(polls, GetParam().polls);
    // Also proves that dropped Ctrl+Break keys have really left the buffer.
    EXPECT_EQ(machine.backend->keysWaiting(), 0u);
    // Never an echo.
    EXPECT_EQ(testing::RowText(machine.video(), 1), "");
    EXPECT_EQ(machine.video().cursorColumn, 1);
}

// Character 03 comes back like any other here, whereas ReadLine ends the program on it. In
// "\0\0b\0\0" the first poll skips a Ctrl+Break and returns b, and the second drops the other and
// returns an empty string.
INSTANTIATE_TEST_SUITE_P(
    Keys, PollKeys,
    ::testing::Values(PollCase{"NoKey", "", {"", ""}},
                      PollCase{"CharacterKeys", "a\r\x1b\x03 ", {"a", "\r", "\x1b", "\x03", " ", ""}},
                      PollCase{"ExtendedKeys", "\0;\0H\0\x1e"s, {"\0;"s, "\0H"s, "\0\x1e"s, ""}},
                      PollCase{"CtrlBreakIsDroppedAndThePollGoesOn", "\0\0b\0\0"s, {"b", ""}},
                      PollCase{"OnlyCtrlBreak", "\0\0\0\0"s, {""}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavik
