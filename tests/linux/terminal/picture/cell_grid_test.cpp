// Half-block cells made from hand-drawn pictures, against expectations worked out by hand: which
// half-cell each picture pixel falls in, at two terminal sizes, and how ties are decided.
//
// 160x60 cells: a canvas of 160x120 half-cells, the whole terminal, 4x4 picture pixels each.
// 80x25 cells: a canvas of 80x50; the 4:3 area is 67x50 at column 6 (80 - 67 = 13, halved), and
// half-cell i covers picture columns floor(640i/67) up to floor(640(i+1)/67), row j picture
// rows floor(9.6j) up to floor(9.6(j+1)).
#include "platform/linux/terminal/picture/cell_grid.h"

#include <gtest/gtest.h>

#include <functional>

namespace tavik::platform {

using namespace machine;
namespace {

constexpr Rgb24 kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xAA0000, kGreen = 0x00AA00, kBlue = 0x0000AA;

struct Picture {
    explicit Picture(DisplayMode mode = DisplayMode::Graphics640) {
        video.mode = mode;
        video.width = mode == DisplayMode::Graphics640 ? 640 : 320;
        video.height = mode == DisplayMode::Graphics640 ? 480 : 200;
        video.palette[1] = {0, 0, 42};
        video.palette[2] = {0, 42, 0};
        video.palette[4] = {42, 0, 0};
        video.palette[15] = {63, 63, 63};
    }
    void dot(int x, int y, std::uint8_t c) { video.pixels[y * video.width + x] = c; }
    void fill(int x0, int y0, int x1, int y1, std::uint8_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) dot(x, y, c);
    }
    Frame video;
};

// The colour of every half-cell, given on the canvas (x, y): row y / 2 of cells, its upper half
// when y is even.
using Canvas = std::function<Rgb24(int x, int y)>;

void ExpectCells(const Frame& video, int columns, int rows, const Canvas& expected,
                 CellRows cellRows = CellRows::Two) {
    const CellGrid grid = MakeCellGrid(video, columns, rows, cellRows);
    ASSERT_EQ(grid.columns, columns);
    ASSERT_EQ(grid.rows, rows);
    int wrong = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const HalfBlockCell want{expected(column, 2 * row), expected(column, 2 * row + 1)};
            const HalfBlockCell& got = grid.at(column, row);
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << "cell " << column << "," << row << std::hex << ": upper " << got.upper
                              << " lower " << got.lower << ", want " << want.upper << " " << want.lower;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(CellGrid, ADotShowsAsItsOwnHalfCellInAFieldOfBlack) {
    Picture p;
    p.dot(321, 242, 15);
    // 321 / 4 = 80, 242 / 4 = 60: cell 80 of row 30, upper half.
    ExpectCells(p.video, 160, 60, [](int x, int y) { return x == 80 && y == 60 ? kWhite : kBlack; });
    // floor(640*33/67) = 315 <= 321 < 324; floor(9.6*25) = 240 <= 242 < 249: row 12, lower half.
    ExpectCells(p.video, 80, 25, [](int x, int y) { return x == 6 + 33 && y == 25 ? kWhite : kBlack; });

    Picture low(DisplayMode::Graphics320);
    low.video.palette[200] = {63, 0, 0};
    low.dot(101, 100, 200);
    // 320 over 160 is 2 a half-cell: 101 / 2 = 50; 200 over 120 rows: floor(200*60/120) = 100.
    ExpectCells(low.video, 160, 60, [](int x, int y) { return x == 50 && y == 60 ? 0xFF0000 : kBlack; });
}

TEST(CellGrid, OnePixelLinesStayWholeAtBothSizes) {
    Picture p;
    p.fill(0, 100, 639, 100, 4);  // across, on the row 100 / 4 = 25: lower halves of cell row 12
    p.fill(0, 0, 0, 479, 2);      // down the left edge
    ExpectCells(p.video, 160, 60, [](int x, int y) { return x == 0 ? kGreen : y == 25 ? kRed : kBlack; });
    // Row 100 is in half-row 10 (96..105): upper halves of cell row 5; the border stays black.
    ExpectCells(p.video, 80, 25, [](int x, int y) {
        if (x < 6 || x >= 6 + 67) return kBlack;
        return x == 6 ? kGreen : y == 10 ? kRed : kBlack;
    });
}

TEST(CellGrid, ABoxOutlineKeepsItsFourSides) {
    Picture p;
    p.fill(100, 100, 200, 100, 1);
    p.fill(100, 180, 200, 180, 1);
    p.fill(100, 100, 100, 180, 1);
    p.fill(200, 100, 200, 180, 1);
    // Sides at half-columns 25 and 50, half-rows 25 and 45.
    ExpectCells(p.video, 160, 60, [](int x, int y) {
        const bool across = (y == 25 || y == 45) && x >= 25 && x <= 50;
        const bool down = (x == 25 || x == 50) && y >= 25 && y <= 45;
        return across || down ? kBlue : kBlack;
    });
    // Columns: 100 in 10 (95..104), 200 in 21 (200..209); rows: 100 in 10, 180 in 18 (172..181).
    ExpectCells(p.video, 80, 25, [](int x, int y) {
        const bool across = (y == 10 || y == 18) && x >= 6 + 10 && x <= 6 + 21;
        const bool down = (x == 6 + 10 || x == 6 + 21) && y >= 10 && y <= 18;
        return across || down ? kBlue : kBlack;
    });
}

// One 4x4 block (a half-cell at 160x60) for each case, in a row along the top of the picture.
TEST(CellGrid, ABlockTakesItsCommonestColourBesideTheBackground) {
    Picture p;
    p.video.palette[3] = {0, 42, 42};
    p.video.palette[9] = {21, 21, 63};
    p.video.palette[6] = {0, 0, 0};     // looks like the background, so counts as it
    p.video.palette[10] = {63, 21, 63};
    p.video.palette[11] = {63, 21, 63};  // the same colour as 10
    p.video.palette[12] = {63, 63, 21};
    p.fill(0, 0, 3, 1, 9), p.fill(0, 2, 3, 3, 3);              // 8 and 8: the lower index, 3
    p.fill(4, 0, 7, 3, 9), p.fill(4, 0, 5, 1, 3);              // 12 of 9 against 4 of 3
    p.dot(10, 1, 15);                                          // one dot in 15 blacks
    p.fill(12, 0, 15, 3, 6), p.dot(15, 3, 1);                  // 15 of a black alias, one blue
    p.fill(16, 0, 19, 0, 12), p.fill(16, 1, 18, 1, 12);        // 7 of 12 against 3 + 3 of 10 and 11
    p.fill(16, 2, 18, 2, 10), p.fill(16, 3, 18, 3, 11);
    p.fill(20, 0, 23, 0, 12), p.dot(20, 3, 12);                // 5 of 12 against 4 + 4 of 10 and 11
    p.fill(20, 1, 23, 1, 10), p.fill(20, 2, 23, 2, 11);
    p.dot(26, 2, 4), p.dot(25, 1, 12), p.dot(24, 0, 12), p.dot(27, 3, 4);  // 2 and 2 on black: 4
    const Rgb24 want[] = {0x00AAAA, 0x5555FF, kWhite, kBlue, 0xFFFF55, 0xFF55FF, kRed};
    ExpectCells(p.video, 160, 60, [&](int x, int y) { return y == 0 && x < 7 ? want[x] : kBlack; });
}

TEST(CellGrid, TheBorderIsBlackWhateverTheBackgroundColour) {
    Picture p;
    p.video.palette[0] = {0, 0, 42};
    ExpectCells(p.video, 80, 25, [](int x, int) { return x < 6 || x >= 73 ? kBlack : kBlue; });
    // 100x39: a canvas of 100x78, the picture 100x75 from half-row 1, the lower half of row 0.
    ExpectCells(p.video, 100, 39, [](int, int y) { return y < 1 || y >= 76 ? kBlack : kBlue; });
}

// Without half blocks each cell is one block of the picture, both halves alike: at 160x60 a cell
// covers 4x8 picture pixels; at 80x25 the area's half-rows 0..50 are cell rows 0..24, 19.2
// picture rows each; at 100x39 half-rows 1..75 are cell rows 0..37, the half-filled first one too.
TEST(CellGrid, OnePictureRowACellWhereTheTerminalHasNoHalfBlocks) {
    Picture p;
    p.dot(321, 242, 15);
    p.fill(0, 100, 639, 100, 4);
    ExpectCells(p.video, 160, 60, [](int x, int y) {
        return x == 80 && y / 2 == 30 ? kWhite : y / 2 == 12 ? kRed : kBlack;
    }, CellRows::One);
    // floor(19.2 * 5) = 96 <= 100 < 115: cell row 5; the dot at 242 in row 12 (230..249).
    ExpectCells(p.video, 80, 25, [](int x, int y) {
        if (x < 6 || x >= 6 + 67) return kBlack;
        return x == 6 + 33 && y / 2 == 12 ? kWhite : y / 2 == 5 ? kRed : kBlack;
    }, CellRows::One);
    p.video.palette[0] = {0, 0, 42};
    p.video.palette[4] = {0, 0, 42};
    p.video.palette[15] = {0, 0, 42};
    ExpectCells(p.video, 100, 39, [](int, int y) { return y / 2 <= 37 ? kBlue : kBlack; }, CellRows::One);
}

}  // namespace
}  // namespace tavik::platform

namespace tavik::platform {
namespace {

// Kept from picture to picture, only the changed tiles sampled again: every grid the same as one
// made afresh, at a size that enlarges, one that reduces by votes, and with one row a cell.
TEST(CellPicture, ChangesSampledAgainGiveTheGridMadeAfresh) {
    struct Size {
        int columns, rows;
        CellRows cellRows;
    } sizes[] = {{160, 60, CellRows::Two}, {80, 25, CellRows::Two}, {1024, 512, CellRows::Two}, {100, 30, CellRows::One}};
    for (const Size& size : sizes) {
        Picture picture;
        CellPicture cells;
        cells.update(picture.video, nullptr, size.columns, size.rows, size.cellRows);
        unsigned seed = 7;
        auto next = [&](int n) { return static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % n; };
        for (int step = 0; step < 40; ++step) {
            Damage changed;
            for (int k = 0; k < 3; ++k) {
                const int x = next(630), y = next(470), w = 1 + next(10), h = 1 + next(10);
                picture.fill(x, y, x + w - 1, y + h - 1, static_cast<std::uint8_t>(next(16)));
                changed.mark(x, y, x + w - 1, y + h - 1);
            }
            const CellGrid& kept = cells.update(picture.video, &changed, size.columns, size.rows, size.cellRows);
            const CellGrid fresh = MakeCellGrid(picture.video, size.columns, size.rows, size.cellRows);
            ASSERT_TRUE(kept.cells == fresh.cells) << size.columns << "x" << size.rows << ", step " << step;
        }
    }
}

}  // namespace
}  // namespace tavik::platform
