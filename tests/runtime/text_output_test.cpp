// PrintText: where the text goes, when it wraps, how the window scrolls, and how the graphics
// modes repaint the cells they write.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/headless_machine.h"
#include "runtime/screen_services.h"
#include "tests/support/text_screen.h"

namespace tavik {
namespace {

using machine::VideoMemory;
using testing::HeadlessMachine;
using testing::RowText;

// Runs the body inside a fresh machine and copies video memory as the last step of that run, so a
// test can read the screen after the machine is destroyed on return.
std::unique_ptr<VideoMemory> ScreenAfter(const std::function<void()>& body) {
    HeadlessMachine machine;
    std::unique_ptr<VideoMemory> screen;
    // The run must return 0; if it doesn't, the machine's own output goes into the failure
    // message.
    EXPECT_EQ(machine.run([&] {
                  body();
                  screen = std::make_unique<VideoMemory>(machine.video());
              }),
              0)
        << machine.output;
    return screen;
}

// The count is cast to an unsigned type, so it must not be negative.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The text is printed once from row 1, and the row below the last one listed must be blank as
// well.
struct PrintCase {
    const char* name;
    int column;  // where the cursor stands on row 1
    std::string text;
    LineEnd end;
    std::vector<std::string> rows;  // rows 1, 2, ... afterwards, without trailing blanks
    // The column can be 81, one past the last: six characters from column 75 fill columns 75 to 80
    // and leave the wrap pending.
    int cursorRow, cursorColumn;
};

class PrintTextWrap : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintTextWrap, PutsTheTextWhereTheRulesSay) {
    const PrintCase& c = GetParam();
    const auto v = ScreenAfter([&] {
        LocateCursor(1, c.column);
        PrintText(c.text, c.end);
    });
    for (std::size_t r = 0; r < c.rows.size(); ++r)
        EXPECT_EQ(RowText(*v, static_cast<int>(r) + 1), c.rows[r]) << "row " << r + 1;
    // Catches text that spilled one row further than the case lists.
    EXPECT_EQ(RowText(*v, static_cast<int>(c.rows.size()) + 1), "");
    EXPECT_EQ(v->cursorRow, c.cursorRow);
    EXPECT_EQ(v->cursorColumn, c.cursorColumn);
}

// Column 75 leaves six columns. "abcdef" just fits, while the seven characters of "abcdefg" move
// whole to row 2 and end at column 8. From column 1 there is no earlier break to gain, so 100
// characters split into 80 and 20. A full row followed by a line break moves down one row, not
// two. With 100 characters from column 75, row 1 stays blank, rows 2 and 3 take 80 and 20, and the
// break leaves the cursor on row 4.
INSTANTIATE_TEST_SUITE_P(
    Rules, PrintTextWrap,
    ::testing::Values(
        PrintCase{"Stay", 1, "hello", LineEnd::Stay, {"hello"}, 1, 6},
        PrintCase{"Break", 1, "hello", LineEnd::Break, {"hello"}, 2, 1},
        PrintCase{"EmptyBreakIsJustALineBreak", 5, "", LineEnd::Break, {""}, 2, 1},
        PrintCase{"EmptyStayDoesNothing", 5, "", LineEnd::Stay, {""}, 1, 5},
        PrintCase{"FillsTheRowAndWaits", 75, "abcdef", LineEnd::Stay, {Blanks(74) + "abcdef"}, 1, 81},
        PrintCase{"TooLongForTheRestBreaksFirst", 75, "abcdefg", LineEnd::Stay, {"", "abcdefg"}, 2, 8},
        PrintCase{"FromColumnOneWrapsAtTheWidth", 1, Repeat('w', 100), LineEnd::Stay, {Repeat('w', 80), Repeat('w', 20)}, 2, 21},
        PrintCase{"AFullRowThenOneLineBreak", 1, Repeat('f', 80), LineEnd::Break, {Repeat('f', 80)}, 2, 1},
        PrintCase{"BreaksFirstThenWraps", 75, Repeat('b', 100), LineEnd::Break, {"", Repeat('b', 80), Repeat('b', 20)}, 4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintText, AfterTheLastColumnTheNextCharacterWraps) {
    const auto v = ScreenAfter([] {
        PrintText(Repeat('a', 80), LineEnd::Stay);
        // Empty text must not add a row of its own: the x still has to land on row 2.
        PrintText("", LineEnd::Stay);
        PrintText("x", LineEnd::Stay);
    });
    EXPECT_EQ(RowText(*v, 1), Repeat('a', 80));
    EXPECT_EQ(RowText(*v, 2), "x");
    EXPECT_EQ(v->cursorRow, 2);
    EXPECT_EQ(v->cursorColumn, 2);
}

TEST(PrintText, GraphicsModesWrapAtTheirOwnWidth) {
    // Cells are 8 pixels wide, so Mode320 has 40 columns and 50 characters end 10 into row 2, with
    // the cursor at column 11. Mode640 has 80 columns, so they stay on row 1.
    for (auto [mode, row, column] : {std::tuple(Mode320, 2, 11), std::tuple(Mode640, 1, 51)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const auto v = ScreenAfter([mode] {
            SetScreenMode(mode);
            PrintText(Repeat('g', 50), LineEnd::Stay);
        });
        EXPECT_EQ(v->cursorRow, row);
        EXPECT_EQ(v->cursorColumn, column);
    }
}

// Rows 1..24 scroll; row 25 lies outside the window.
class TextScroll : public ::testing::Test {
protected:
    // Labels each row with its own number, so a later check can tell how far it moved. The text
    // must end with Stay, because a line break on row 24 would already scroll the window.
    static void Number(int first, int last) {
        for (int r = first; r <= last; ++r) {
            LocateCursor(r, 1);
            PrintText("row " + std::to_string(r), LineEnd::Stay);
        }
    }
};

TEST_F(TextScroll, ALineBreakOnTheLastWindowRowScrollsTheWindowOnly) {
    const auto v = ScreenAfter([] {
        Number(1, 25);
        LocateCursor(24, 1);
        // Overwrites only the first three characters of "row 24", which is why "new 24" turns up
        // on row 23 after the scroll.
        PrintText("new", LineEnd::Break);
    });
    for (int r = 1; r <= 22; ++r) EXPECT_EQ(RowText(*v, r), "row " + std::to_string(r + 1));
    EXPECT_EQ(RowText(*v, 23), "new 24");
    EXPECT_EQ(RowText(*v, 24), "");
    EXPECT_EQ(RowText(*v, 25), "row 25");
    // The cursor stays on the last window row, since it is the text that moves up.
    EXPECT_EQ(v->cursorRow, 24);
    EXPECT_EQ(v->cursorColumn, 1);
}

TEST_F(TextScroll, TextTooLongForTheLastWindowRowScrollsBeforeIt) {
    const auto v = ScreenAfter([] {
        Number(1, 25);
        // Eight characters from column 75 would need column 82, so the break comes first. They
        // then take columns 1 to 8 of the new row, and the 72 z's fill columns 9 to 80 exactly,
        // leaving the wrap to "tail".
        LocateCursor(24, 75);
        PrintText("abcdefgh", LineEnd::Stay);  // breaks first: one scroll
        PrintText(Repeat('z', 72), LineEnd::Stay);  // fills the row
        PrintText("tail", LineEnd::Stay);  // wraps: another
    });
    // Two scrolls in all, so each surviving label stands two rows higher than where it was
    // written.
    EXPECT_EQ(RowText(*v, 21), "row 23");
    EXPECT_EQ(RowText(*v, 22), "row 24");
    EXPECT_EQ(RowText(*v, 23), "abcdefgh" + Repeat('z', 72));
    EXPECT_EQ(RowText(*v, 24), "tail");
    EXPECT_EQ(RowText(*v, 25), "row 25");
    EXPECT_EQ(v->cursorRow, 24);
    EXPECT_EQ(v->cursorColumn, 5);
}

TEST_F(TextScroll, TheNewRowIsBlankInTheCurrentColours) {
    const auto v = ScreenAfter([] {
        Number(1, 24);
        // Set after the numbering, so the new row can't get these colours from text already on the
        // screen.
        SetColor(14, 1);
        LocateCursor(24, 1);
        PrintText("", LineEnd::Break);
    });
    for (int c = 1; c <= 80; ++c) {
        ASSERT_EQ(v->cell(24, c).ch, ' ');
        // Background 1 is in the high four bits and foreground 14 in the low four: 1 * 16 + 14 =
        // 0x1E.
        ASSERT_EQ(v->cell(24, c).attr, 0x1E);
    }
}

struct GraphicsMode {
    ScreenMode mode;
    int cellHeight, rows;
};

class GraphicsText : public ::testing::TestWithParam<GraphicsMode> {
protected:
    // Every pixel of the screen in colour 9.
    static void Fill() {
        // The loop spans 640 by 480 in both modes, so in Mode320 it relies on DrawLine accepting
        // coordinates beyond the screen.
        for (std::int16_t y = 0; y < 480; ++y) DrawLine(0, y, 639, y, 9);
    }

    // The colours found in the pixels of a cell.
    static std::set<int> CellColours(const VideoMemory& v, int row, int column, int h) {
        // Rows and columns count from 1: with h = 16, row 2 column 3 is y 16 to 31 and x 16 to 23.
        // A set of one colour means the cell is uniform.
        std::set<int> colours;
        for (int y = (row - 1) * h; y < row * h; ++y)
            for (int x = (column - 1) * 8; x < column * 8; ++x) colours.insert(v.pixels[y * v.width + x]);
        return colours;
    }
};

TEST_P(GraphicsText, TextInForegroundZeroBlanksItsCells) {
    const auto [mode, h, rows] = GetParam();
    const auto v = ScreenAfter([mode] {
        SetScreenMode(mode);
        Fill();
        SetColor(0);
        LocateCursor(2, 3);
        PrintText("Hello", LineEnd::Stay);
    });
    for (int c = 3; c <= 7; ++c) EXPECT_EQ(CellColours(*v, 2, c, h), std::set<int>{0}) << c;
    // The neighbours to the left, right, above and below must keep the fill, so the repaint stops
    // at the cell edges.
    for (auto [r, c] : {std::pair(2, 2), std::pair(2, 8), std::pair(1, 3), std::pair(3, 7)})
        EXPECT_EQ(CellColours(*v, r, c, h), std::set<int>{9}) << r << ',' << c;
}

TEST_P(GraphicsText, TheWholeCellIsRepaintedGlyphInTheForegroundOnColourZero) {
    const auto [mode, h, rows] = GetParam();
    const auto v = ScreenAfter([mode] {
        SetScreenMode(mode);
        Fill();
        SetColor(14);
        LocateCursor(4, 1);
        PrintText("Hello", LineEnd::Stay);
    });
    // Colour 9 must be gone: the pixels around the glyph are written too, not just the glyph.
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(CellColours(*v, 4, c, h), (std::set<int>{0, 14})) << c;
    EXPECT_EQ(CellColours(*v, 4, 6, h), std::set<int>{9});
}

// The window scrolls as text does; the last row stays, and the new row is colour 0.
TEST_P(GraphicsText, ALineBreakOnTheLastWindowRowScrollsThePixelsOfTheWindow) {
    const auto [mode, h, rows] = GetParam();
    // In Mode320 this is 23 * 8 = 184, so the point at y 187 must move to 179, while the one at
    // 195 stays.
    const int rowTop = (rows - 2) * h;  // top pixel row of text row rows - 1
    const auto v = ScreenAfter([&] {
        SetScreenMode(mode);
        SetColor(5);
        PlotPoint(10, 3);                 // in row 1, scrolled away
        PlotPoint(20, h + 3);             // in row 2, scrolled into row 1
        PlotPoint(30, rowTop + 3);        // in the last window row
        PlotPoint(40, rowTop + h + 3);    // in the last row, outside the window
        LocateCursor(rows - 1, 1);
        PrintText("", LineEnd::Break);
    });
    std::set<std::pair<int, int>> lit;
    // Collects every lit pixel of the picture, so a point left behind, copied twice or drawn into
    // the new row fails the comparison too.
    for (int y = 0; y < v->height; ++y)
        for (int x = 0; x < v->width; ++x)
            if (v->pixels[y * v->width + x]) lit.insert({x, y});
    EXPECT_EQ(lit, (std::set<std::pair<int, int>>{{20, 3}, {30, rowTop - h + 3}, {40, rowTop + h + 3}}));
    EXPECT_EQ(v->cursorRow, rows - 1);
}

// Cell height times rows gives the picture height: 8 * 25 = 200 and 16 * 30 = 480.
INSTANTIATE_TEST_SUITE_P(Modes, GraphicsText,
                         ::testing::Values(GraphicsMode{Mode320, 8, 25}, GraphicsMode{Mode640, 16, 30}));

}  // namespace
}  // namespace tavik
