// The echo of line input is drawn, wrapped and scrolled as PrintText draws the same text,
// from wherever the cursor stands, the last row included.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_machine.h"
#include "runtime/screen_services.h"

namespace tavik {
namespace {

struct EchoCase {
    const char* name;
    ScreenMode mode;
    int row;
    std::size_t length;
};

class LineEcho : public ::testing::TestWithParam<EchoCase> {};

// The screen and cursor after `body`, which starts with the cursor at `row`, column 1.
machine::VideoMemory ScreenAfter(const EchoCase& c, const std::string& keys,
                                  const std::function<void()>& body) {
    testing::HeadlessMachine machine({.keys = keys});
    machine::VideoMemory screen;
    machine.run([&] {
        SetScreenMode(c.mode);
        LocateCursor(2, 1);
        PrintText("a line above, to see the scrolling", LineEnd::Stay);
        LocateCursor(c.row, 1);
        body();
        screen = machine.video();
    });
    return screen;
}

TEST_P(LineEcho, IsWhatPrintTextDrawsForTheSameText) {
    const EchoCase& c = GetParam();
    std::string text;
    for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    const auto typed = ScreenAfter(c, text + "\r", [] { ReadLine(""); });
    const auto printed = ScreenAfter(c, "", [&] { PrintText(text, LineEnd::Break); });
    EXPECT_EQ(typed.cells, printed.cells);
    EXPECT_EQ(typed.pixels, printed.pixels);
    EXPECT_EQ(typed.cursorRow, printed.cursorRow);
    EXPECT_EQ(typed.cursorColumn, printed.cursorColumn);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LineEcho,
    ::testing::Values(EchoCase{"TextWithinTheWindow", ModeText, 10, 200},
                      EchoCase{"TextLastWindowRow", ModeText, 24, 200},
                      EchoCase{"TextLastRow", ModeText, 25, 200},
                      EchoCase{"TextLastRowFullRows", ModeText, 25, 160},
                      EchoCase{"Mode320LastRow", Mode320, 25, 255},
                      EchoCase{"Mode640LastRow", Mode640, 30, 255}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavik
