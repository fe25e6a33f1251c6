// Finding the terminal's primary device-attributes answer in what it sends, and reading sixel
// from it. The xterm and tmux answers are as xterm 379 and tmux 3.3a gave them on this machine.
#include "platform/linux/terminal/device_attributes.h"

#include <gtest/gtest.h>

namespace tavik::platform {
namespace {

using Found = PrimaryAttributes::Found;

// Each input goes through one search, which has to tell a whole answer from one still arriving and
// from bytes that are no answer at all. An empty parameter or a wrong final byte rules the
// sequence out, but an overlong number does not: the 4 after it still counts.
TEST(DeviceAttributes, AnswersOfKnownTerminals) {
    struct Case {
        const char* what;
        std::string input;
        Found found;
        // A parameter 4 means sixel only beside a level such as 61 or 62: "?61;4;...c" offers it,
        // "?1;4c" does not.
        bool sixel;
        // Half-open byte offsets into the input. In "ab", ESC [ A, ESC [ ? 6 2 ; 4 c, "cd" the
        // answer starts at 5, after two letters and a three-byte arrow key, and its c is byte 12,
        // so end is 13. For a partial answer end is the input's length.
        std::size_t begin, end;
    } cases[] = {
        {"xterm -ti vt340", "\x1b[?63;1;2;4;6;9;15;16;22;28c", Found::Answer, true, 0, 28},
        {"xterm", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", Found::Answer, false, 0, 35},
        {"tmux", "\x1b[?1;2c", Found::Answer, false, 0, 7},
        {"VT220 level with sixel (foot's form)", "\x1b[?62;4;22c", Found::Answer, true, 0, 11},
        {"level 1 with sixel (Windows Terminal's form)", "\x1b[?61;4;6;7;14;21;22;23;24;28;32;42c", Found::Answer,
         true, 0, 36},
        {"a VT100 answer whose option 4 is no sixel", "\x1b[?1;4c", Found::Answer, false, 0, 7},
        {"keys typed around it", "ab\x1b[A\x1b[?62;4c" "cd", Found::Answer, true, 5, 13},
        {"half of it so far", "x\x1b[?63;1;2;", Found::Partial, false, 1, 11},
        {"an escape at the very end", "x\x1b", Found::Partial, false, 1, 2},
        {"CSI at the very end", "\x1b[", Found::Partial, false, 0, 2},
        {"nothing", "", Found::None, false, 0, 0},
        {"keys only", "q\x1b[B\x1bOP", Found::None, false, 0, 0},
        {"secondary attributes", "\x1b[>41;379;0c", Found::None, false, 0, 0},
        {"an empty parameter", "\x1b[?62;;4c", Found::None, false, 0, 0},
        {"another final byte", "\x1b[?62;4u", Found::None, false, 0, 0},
        {"a number too long", "\x1b[?62;4444444444444;4c", Found::Answer, true, 0, 22},
    };
    for (const Case& c : cases) {
        const PrimaryAttributes a = FindPrimaryAttributes(c.input);
        EXPECT_EQ(a.found, c.found) << c.what;
        EXPECT_EQ(a.offersSixel(), c.sixel) << c.what;
        // With nothing found the zeros in the table are only fillers, so the offsets are not
        // compared.
        if (c.found != Found::None) {
            EXPECT_EQ(a.begin, c.begin) << c.what;
            EXPECT_EQ(a.end, c.end) << c.what;
        }
    }
}

TEST(DeviceAttributes, ParametersInOrderWithTheLevelFirst) {
    const PrimaryAttributes a = FindPrimaryAttributes("\x1b[?63;1;2;4;6;9;15;16;22;28c");
    EXPECT_EQ(a.parameters, (std::vector<int>{63, 1, 2, 4, 6, 9, 15, 16, 22, 28}));
    // A broken answer before a good one does not hide it.
    EXPECT_EQ(FindPrimaryAttributes("\x1b[?6x\x1b[?62;4c").parameters, (std::vector<int>{62, 4}));
}

// The answer gives height before width: "6;16;8t" is a cell 8 wide and 16 high, the reverse of the
// order of the fields here.
TEST(DeviceAttributes, CellSizeAnswerAmongKeys) {
    struct Case {
        const char* what;
        std::string input;
        // There is no partial result here as there is for the attributes: an answer cut short
        // counts as not found.
        bool found;
        int width, height;
        // In the third case the broken sequence takes bytes 0 to 6, so the whole one runs from 7
        // up to 16.
        std::size_t begin, end;
    } cases[] = {
        {"alone", "\x1b[6;16;8t", true, 8, 16, 0, 9},
        {"after a key and before the attributes", "a\x1b[6;20;10t\x1b[?63;4c", true, 10, 20, 1, 11},
        {"a broken one, then a whole one", "\x1b[6;16x\x1b[6;18;9t", true, 9, 18, 7, 16},
        {"cut short", "\x1b[6;16;8", false, 0, 0, 0, 0},
        {"another window report", "\x1b[4;480;640t", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CellSizeAnswer a = FindCellSize(c.input);
        EXPECT_EQ(a.found, c.found) << c.what;
        if (!c.found) continue;
        EXPECT_EQ(a.width, c.width) << c.what;
        EXPECT_EQ(a.height, c.height) << c.what;
        EXPECT_EQ(a.begin, c.begin) << c.what;
        EXPECT_EQ(a.end, c.end) << c.what;
    }
}

}  // namespace
}  // namespace tavik::platform
