// The farewell on the text screen: its lines, the name's colours, where the cursor is left.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/headless_machine.h"
#include "runtime/screen_services.h"
#include "show/stages.h"

namespace tavik {
namespace {

constexpr std::uint8_t kDarkGrey = 0x08;
constexpr std::uint8_t kBlinkingRedOnBlue = 0x80 | 1 << 4 | 4;

class FarewellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(machine.run([] {
                      SetScreenMode(Mode640);  // as the show comes from the cycle
                      SetScreenMode(ModeText);
                      FarewellStage();
                  }),
                  0);
    }

    std::string Line(int row) {
        std::string s;
        for (int c = 1; c <= 80; ++c) s += static_cast<char>(machine.video().cell(row, c).ch);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }

    testing::HeadlessMachine machine;
};

TEST_F(FarewellTest, LinesOneToFifteenHoldTheTextAndTheRestIsEmpty) {
    // The lines as a screen shows them, blanks at their ends left out: the end-to-end tests
    // hold the terminals' screens against the same file.
    std::ifstream file(TAVIK_SOURCE_DIR "/tests/fixtures/farewell.txt");
    std::vector<std::string> expected;
    for (std::string line; std::getline(file, line);) expected.push_back(line);
    ASSERT_EQ(expected.size(), 15u);
    for (int row = 1; row <= 15; ++row) EXPECT_EQ(Line(row), expected[row - 1]) << "line " << row;
    for (int row = 16; row <= 25; ++row) EXPECT_EQ(Line(row), "") << "line " << row;
    EXPECT_EQ(Line(3).size(), 73u);
}

TEST_F(FarewellTest, OnlyTheNameBlinksRedOnBlueOverItsTwelveCells) {
    auto& v = machine.video();
    for (int c = 1; c <= 73; ++c) {
        const bool name = c >= 12 && c <= 23;
        EXPECT_EQ(v.cell(3, c).attr, name ? kBlinkingRedOnBlue : kDarkGrey) << "column " << c;
    }
    EXPECT_EQ(v.cell(3, 23).ch, ' ');  // the name's trailing blank is on blue too
    EXPECT_EQ(v.cell(1, 1).attr, kDarkGrey);
    EXPECT_EQ(v.cell(15, 4).attr, kDarkGrey);  // the blank after "L8r"
}

TEST_F(FarewellTest, LeavesTheCursorAtRowTwentyAndTheTextOnTheScreen) {
    EXPECT_EQ(machine.video().cursorRow, 20);
    EXPECT_EQ(machine.video().cursorColumn, 1);
    EXPECT_EQ(machine.video().mode, machine::DisplayMode::Text);
    EXPECT_TRUE(machine.backend->systemBreakHandling());
}

}  // namespace
}  // namespace tavik
