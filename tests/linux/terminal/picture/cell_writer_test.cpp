// The cell writer's bytes: exact sequences for small cases, and over many random frames a small
// terminal fed them must show the grid while being sent only the cells that changed.
#include "platform/linux/terminal/picture/cell_writer.h"

#include "tests/linux/terminal/picture/cell_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

using testing::AsSent;
using testing::CellTerminal;
const std::string kUpper = testing::kUpperHalf, kLower = testing::kLowerHalf;

CellGrid Grid(int columns, int rows, HalfBlockCell fill = {}) {
    return {columns, rows, std::vector<HalfBlockCell>(columns * rows, fill)};
}

void Set(CellGrid& g, int column, int row, HalfBlockCell c) { g.cells[row * g.columns + column] = c; }

TEST(CellWriter, NothingChangedSendsNothing) {
    CellGrid a = Grid(4, 3, {0x102030, 0x405060});
    EXPECT_EQ(CellUpdate(a, a, ColourDepth::TrueColour), "");
    // A change the terminal could not show at 256 colours is not sent either.
    CellGrid b = a;
    Set(b, 2, 1, {0x102031, 0x405060});
    EXPECT_EQ(CellUpdate(a, b, ColourDepth::Ansi256), "");
    EXPECT_NE(CellUpdate(a, b, ColourDepth::TrueColour), "");
}

TEST(CellWriter, OneChangedCellIsAMoveItsColoursAndTheBlock) {
    const CellGrid before = Grid(10, 4);
    CellGrid after = before;
    Set(after, 5, 2, {0xAA0000, 0x0000AA});
    struct Case {
        ColourDepth depth;
        std::string colours;
    } cases[] = {
        {ColourDepth::TrueColour, "\x1b[38;2;170;0;0;48;2;0;0;170m"},
        {ColourDepth::Ansi256, "\x1b[38;5;124;48;5;19m"},  // cube levels 175 and 0
        {ColourDepth::Ansi16, "\x1b[31;44m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellUpdate(before, after, c.depth), "\x1b[3;6H" + c.colours + kUpper) << int(c.depth);
}

// A grid placed inside a larger terminal: moves count from the terminal's corner, and a grid
// that moved is drawn whole at its new place.
TEST(CellWriter, AGridAtAPlaceOfTheTerminal) {
    CellGrid before = Grid(10, 4);
    before.left = 100, before.top = 50;
    CellGrid after = before;
    Set(after, 5, 2, {0xAA0000, 0x0000AA});
    EXPECT_EQ(CellUpdate(before, after, ColourDepth::Ansi16), "\x1b[53;106H\x1b[31;44m" + kUpper);
    CellGrid moved = before;
    moved.left = 101;
    const std::string bytes = CellUpdate(before, moved, ColourDepth::Ansi16);
    EXPECT_EQ(bytes.find("\x1b[51;102H"), 4u) << bytes;  // after the attributes' reset
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), ' '), 40) << bytes;
    // Around it, the black its cells are drawn with.
    EXPECT_EQ(EraseToBlack(ColourDepth::TrueColour), "\x1b[0;48;2;0;0;0m\x1b[2J\x1b[0m");
    EXPECT_EQ(EraseToBlack(ColourDepth::Ansi256), "\x1b[0;48;5;16m\x1b[2J\x1b[0m");
    EXPECT_EQ(EraseToBlack(ColourDepth::Ansi16), "\x1b[0;40m\x1b[2J\x1b[0m");
}

TEST(CellWriter, MovesOnlyWhereTheNextCellIsNotUnderTheCursor) {
    const CellGrid before = Grid(8, 3);
    CellGrid after = before;
    const HalfBlockCell c{0xFFFFFF, 0x000000};
    for (int column : {0, 1, 5, 7}) Set(after, column, 0, c);
    Set(after, 0, 1, c);
    Set(after, 6, 2, {0x000000, 0xFFFFFF});  // the same two colours the other way up
    Set(after, 7, 2, {0xFFFFFF, 0xFFFFFF});  // one colour: a space on it, never a full block
    const std::string colours = "\x1b[38;2;255;255;255;48;2;0;0;0m";
    // After the last column the cursor's place is not trusted: the position follows, its
    // parameters of 1 left out.
    EXPECT_EQ(CellUpdate(before, after, ColourDepth::TrueColour),
              "\x1b[H" + colours + kUpper + kUpper + "\x1b[3C" + kUpper + "\x1b[C" + kUpper + "\x1b[2H" +
                  kUpper + "\x1b[3;7H" + kLower + "\x1b[48;2;255;255;255m ");
}

// Each move in its fewest bytes: three cells of one colour pair in a row of a 40x20 grid, the
// third reached from just after the second, at 6,10.
TEST(CellWriter, EachMoveIsTheShortestThatGetsThere) {
    struct Case {
        int column, row;  // of the third cell
        std::string move;
    } cases[] = {
        {9, 10, "\x1b[3C"},       // along the row
        {30, 10, "\x1b[24C"},     // as short as the column itself (CHA)
        {6, 11, "\x1b[B"},        // the cell below the cursor
        {4, 11, "\x1b[B\b\b"},    // down and a few back
        {0, 11, "\x1b[E"},        // the next line's start
        {1, 11, "\x1b[E\x1b[C"},  // and along it
        {30, 15, "\x1b[16;31H"},  // the position itself
    };
    for (const Case& c : cases) {
        CellGrid after = Grid(40, 20);
        for (const int column : {0, 5}) Set(after, column, 10, {0xAA0000, 0x0000AA});
        Set(after, c.column, c.row, {0xAA0000, 0x0000AA});
        EXPECT_EQ(CellUpdate(Grid(40, 20), after, ColourDepth::Ansi16),
                  "\x1b[11H\x1b[31;44m" + kUpper + "\x1b[4C" + kUpper + c.move + kUpper)
            << c.column << "," << c.row;
    }
}

// Red, blue, red on black and a red cell below: the red cell first (its background is all it
// needs), then the two cells of red and black with the red kept and only the black set, then
// the blue one, back by backspaces, with its black kept.
TEST(CellWriter, CellsWhoseColoursAreSetGoFirstAndAColourSetIsKept) {
    CellGrid after = Grid(4, 2);
    Set(after, 0, 0, {0xAA0000, 0x000000});
    Set(after, 1, 0, {0x0000AA, 0x000000});
    Set(after, 2, 0, {0x000000, 0xAA0000});
    Set(after, 3, 1, {0xAA0000, 0xAA0000});
    EXPECT_EQ(CellUpdate(Grid(4, 2), after, ColourDepth::TrueColour),
              "\x1b[2;4H\x1b[48;2;170;0;0m \x1b[H\x1b[38;2;0;0;0m" + kLower + "\x1b[C" + kUpper +
                  "\b\b\x1b[48;2;0;0;170m" + kLower);
}

TEST(CellWriter, ColoursFallBackToTheNearestTheTerminalHas) {
    CellGrid after = Grid(1, 1);
    struct Case {
        Rgb24 colour;
        std::string at256, at16;
    } cases[] = {
        {0x808080, "48;5;244", "100"},  // the grey ramp's 128 beats the cube's 135; xterm's grey 127
        {0xFFFF55, "48;5;227", "103"},  // cube 255,255,95; bright yellow
        {0x5F87AF, "48;5;67", "100"},   // a cube entry itself; of the 16, xterm's dark grey
        {0x030303, "48;5;16", "40"},    // nearer the cube's black than the first grey, 8
        {0x060606, "48;5;232", "40"},
        {0xE4E4E4, "48;5;254", "47"},
    };
    for (const Case& c : cases) {
        Set(after, 0, 0, {c.colour, c.colour});
        EXPECT_EQ(CellUpdate(Grid(1, 1, {0x00FF00, 0x00FF00}), after, ColourDepth::Ansi256), "\x1b[H\x1b[" + c.at256 + "m ")
            << std::hex << c.colour;
        EXPECT_EQ(CellUpdate(Grid(1, 1, {0x00FF00, 0x00FF00}), after, ColourDepth::Ansi16), "\x1b[H\x1b[" + c.at16 + "m ")
            << std::hex << c.colour;
    }
}

// A terminal whose character set is not UTF-8 gets only ASCII: coloured spaces.
TEST(CellWriter, OneRowACellIsSentAsColouredSpacesOnly) {
    Frame video;
    video.mode = DisplayMode::Graphics640;
    video.width = 640, video.height = 480;
    for (int i = 0; i < 16; ++i) video.palette[i] = {static_cast<std::uint8_t>(i * 4), 21, static_cast<std::uint8_t>(63 - i * 4)};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) video.pixels[y * 640 + x] = static_cast<std::uint8_t>((x / 3 + y / 5) % 16);
    for (const ColourDepth depth : {ColourDepth::TrueColour, ColourDepth::Ansi256, ColourDepth::Ansi16}) {
        const std::string bytes = CellUpdate({}, MakeCellGrid(video, 80, 25, CellRows::One), depth);
        ASSERT_FALSE(bytes.empty());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << "byte " << i << " depth " << int(depth);
            if (bytes[i] == '\x1b') i = bytes.find_first_not_of("0123456789;", i + 2);
            else if (bytes[i] != '\b') {
                ASSERT_EQ(bytes[i], ' ') << "byte " << i;
            }
        }
    }
}

// Frames of a few colours with a few cells changed each time, and one change of size.
TEST(CellWriter, ATerminalFedTheBytesShowsEveryFrameAndIsSentOnlyWhatChanged) {
    for (const ColourDepth depth : {ColourDepth::TrueColour, ColourDepth::Ansi256, ColourDepth::Ansi16}) {
        std::mt19937 random(7);
        const Rgb24 colours[] = {0x000000, 0xFFFFFF, 0xAA0000, 0x00AA55, 0x3050F0};
        auto colour = [&] { return colours[random() % 5]; };
        CellGrid shown;
        CellTerminal terminal(0, 0);
        for (int frame = 0; frame < 60; ++frame) {
            CellGrid next = frame == 0 || frame == 30 ? Grid(frame ? 13 : 9, frame ? 5 : 7) : shown;
            if (frame == 0 || frame == 30) terminal = CellTerminal(next.columns, next.rows);
            for (int k = 0; k < 6; ++k)
                Set(next, random() % next.columns, random() % next.rows, {colour(), colour()});
            int changed = 0;
            for (std::size_t i = 0; i < next.cells.size(); ++i)
                changed += shown.cells.size() != next.cells.size() ||
                           AsSent(shown.cells[i].upper, depth) != AsSent(next.cells[i].upper, depth) ||
                           AsSent(shown.cells[i].lower, depth) != AsSent(next.cells[i].lower, depth);
            terminal.written = 0;
            terminal.feed(CellUpdate(shown, next, depth));
            EXPECT_EQ(terminal.written, changed) << "frame " << frame;
            for (int row = 0; row < next.rows; ++row)
                for (int column = 0; column < next.columns; ++column) {
                    const HalfBlockCell& c = next.at(column, row);
                    ASSERT_EQ(terminal.at(column, row),
                              (CellTerminal::Cell{AsSent(c.upper, depth), AsSent(c.lower, depth)}))
                        << "frame " << frame << " cell " << column << "," << row << " depth " << int(depth);
                }
            shown = next;
        }
    }
}

}  // namespace
}  // namespace tavik::platform
