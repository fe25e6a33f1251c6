// The cell writer's bytes: exact sequences for small cases, and over many random frames a small
// terminal fed them must show the grid while being sent only the cells that changed.
#include "platform/linux/terminal/picture/cell_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

const std::string kUpper = "\xe2\x96\x80", kLower = "\xe2\x96\x84";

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
    // After the last column the cursor's place is not trusted: a full move follows.
    EXPECT_EQ(CellUpdate(before, after, ColourDepth::TrueColour),
              "\x1b[1;1H" + colours + kUpper + kUpper + "\x1b[3C" + kUpper + "\x1b[C" + kUpper + "\x1b[2;1H" +
                  kUpper + "\x1b[3;7H" + kLower + "\x1b[48;2;255;255;255m ");
}

// Red, blue, red on black: the two red cells first, then a move back for the blue one, whose
// background is already set; a one-colour red cell joins the red group.
TEST(CellWriter, CellsOfTheSameTwoColoursAreWrittenTogether) {
    CellGrid after = Grid(4, 2);
    Set(after, 0, 0, {0xAA0000, 0x000000});
    Set(after, 1, 0, {0x0000AA, 0x000000});
    Set(after, 2, 0, {0x000000, 0xAA0000});
    Set(after, 3, 1, {0xAA0000, 0xAA0000});
    EXPECT_EQ(CellUpdate(Grid(4, 2), after, ColourDepth::TrueColour),
              "\x1b[1;1H\x1b[38;2;170;0;0;48;2;0;0;0m" + kUpper + "\x1b[C" + kLower + "\x1b[2;4H\x1b[48;2;170;0;0m " +
                  "\x1b[1;2H\x1b[38;2;0;0;170;48;2;0;0;0m" + kUpper);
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
        EXPECT_EQ(CellUpdate(Grid(1, 1, {0x00FF00, 0x00FF00}), after, ColourDepth::Ansi256), "\x1b[1;1H\x1b[" + c.at256 + "m ")
            << std::hex << c.colour;
        EXPECT_EQ(CellUpdate(Grid(1, 1, {0x00FF00, 0x00FF00}), after, ColourDepth::Ansi16), "\x1b[1;1H\x1b[" + c.at16 + "m ")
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
            if (bytes[i] == '\x1b') i = bytes.find_first_of("HCm", i);
            else ASSERT_EQ(bytes[i], ' ') << "byte " << i;
        }
    }
}

// Just enough of a terminal for the writer's bytes: cursor position and forward, colours, a
// space and the two half blocks (a full block is refused), pending wrap at the last column.
// Colours are kept as sent ("2;r;g;b", "5;n", "31").
class CellTerminal {
public:
    CellTerminal(int columns, int rows) : columns_(columns), rows_(rows), cells_(columns * rows) {}

    struct Cell {
        std::string upper, lower;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b') {
                ASSERT_EQ(bytes[i + 1], '[');
                const std::size_t end = bytes.find_first_of("HCm", i + 2);
                ASSERT_NE(end, std::string::npos);
                control(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
            } else if (bytes[i] == ' ') {
                put({background_, background_});
                i += 1;
            } else {
                const std::string g = bytes.substr(i, 3);
                ASSERT_TRUE(g == kUpper || g == kLower) << "byte " << i << " of " << bytes.size();
                put(g == kUpper ? Cell{foreground_, background_} : Cell{background_, foreground_});
                i += 3;
            }
        }
    }

    const Cell& at(int column, int row) const { return cells_[row * columns_ + column]; }
    int written = 0;

private:
    void control(const std::string& params, char final) {
        std::vector<int> p;
        std::size_t at = 0;
        while (at <= params.size() && !params.empty()) {
            const std::size_t semi = std::min(params.find(';', at), params.size());
            p.push_back(std::stoi(params.substr(at, semi - at)));
            at = semi + 1;
        }
        if (final == 'H') {
            ASSERT_EQ(p.size(), 2u);
            row_ = p[0] - 1, column_ = p[1] - 1;
        } else if (final == 'C') {
            ASSERT_FALSE(pendingWrap_);
            column_ = std::min(columns_ - 1, column_ + (p.empty() ? 1 : p[0]));
        } else {
            for (std::size_t k = 0; k < p.size(); ++k) {
                if (p[k] == 0) {
                    foreground_.clear(), background_.clear();
                    continue;
                }
                std::string* target = nullptr;
                std::string value;
                if (p[k] == 38 || p[k] == 48) {
                    target = p[k] == 38 ? &foreground_ : &background_;
                    const std::size_t n = p[k + 1] == 2 ? 4 : 2;
                    for (std::size_t j = 1; j <= n; ++j) {
                        if (j > 1) value += ';';
                        value += std::to_string(p[k + j]);
                    }
                    k += n;
                } else {
                    const bool bg = (p[k] >= 40 && p[k] <= 47) || p[k] >= 100;
                    target = bg ? &background_ : &foreground_;
                    value = std::to_string(p[k] - (bg ? 10 : 0));
                }
                *target = value;
            }
        }
        pendingWrap_ = false;
    }

    void put(const Cell& c) {
        ASSERT_FALSE(pendingWrap_) << "a character after the last column would wrap";
        ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_);
        cells_[row_ * columns_ + column_] = c;
        ++written;
        if (column_ + 1 < columns_) ++column_;
        else pendingWrap_ = true;
    }

    int columns_, rows_;
    std::vector<Cell> cells_;
    int row_ = 0, column_ = 0;
    bool pendingWrap_ = false;
    std::string foreground_, background_;
};

std::string AsSent(Rgb24 c, ColourDepth depth) {
    if (depth == ColourDepth::TrueColour)
        return "2;" + std::to_string(c >> 16) + ";" + std::to_string(c >> 8 & 0xFF) + ";" + std::to_string(c & 0xFF);
    if (depth == ColourDepth::Ansi256) return "5;" + std::to_string(Nearest256(c));
    const int k = Nearest16(c);
    return std::to_string(k < 8 ? 30 + k : 82 + k);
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
