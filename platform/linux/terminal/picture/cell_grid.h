// The graphics picture as terminal cells: each cell an upper half block (U+2580) whose
// foreground is the upper half and background the lower, two picture rows a cell.
//
// A cell is taken to be twice as tall as wide (8x16, 9x18, 10x20 pixels are the usual fonts), so
// a terminal of C x R cells is a canvas of C x 2R square half-cells. The picture fills the
// largest 4:3 area of that canvas, centred; the rest is black. Each half-cell is the block of
// picture pixels under it, reduced as picture_blocks.h says.
//
// A terminal whose character set has no half blocks gets one picture row a cell instead: the
// same area, each cell the block under the whole cell, upper and lower alike, so that the
// writer sends it as a coloured space.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/shared/picture_area.h"
#include "platform/linux/terminal/picture/terminal_palette.h"
#include "platform/shared/frame.h"

namespace tavik::platform {

using namespace machine;

struct HalfBlockCell {
    Rgb24 upper = 0, lower = 0;
    friend bool operator==(HalfBlockCell, HalfBlockCell) = default;
};

struct CellGrid {
    int columns = 0, rows = 0;
    std::vector<HalfBlockCell> cells;  // row-major
    int left = 0, top = 0;  // cells of the terminal before the grid, at the left and top

    const HalfBlockCell& at(int column, int row) const { return cells[row * columns + column]; }
};

// Where the picture lies on the canvas of half-cells of a `columns` x `rows` terminal.
PixelRect HalfCellArea(int columns, int rows);

enum class CellRows : std::uint8_t { Two, One };

// What the terminal's character set allows: half blocks in UTF-8, else spaces.
constexpr CellRows CellRowsFor(bool utf8) { return utf8 ? CellRows::Two : CellRows::One; }

// `picture` for a terminal of `columns` x `rows` cells.
CellGrid MakeCellGrid(const Frame& picture, int columns, int rows, CellRows cellRows = CellRows::Two);

// The same kept from one picture to the next: where the picture, its palette and the terminal
// keep their sizes, only the cells under the tiles that changed are sampled again.
class CellPicture {
public:
    // `changed`: where `picture` differs from the picture of the last call; null when that is
    // not known.
    const CellGrid& update(const Frame& picture, const Damage* changed, int columns, int rows,
                           CellRows cellRows = CellRows::Two);
    void forget() { made_ = false; }

private:
    void colour();  // grid_'s cells from blocks_

    CellGrid grid_;
    std::vector<std::uint8_t> blocks_;
    std::vector<std::uint8_t> sampled_;  // the picture's pixels, as blocks_ were sampled from
    std::array<Rgb24, 256> colours_{};
    std::array<Rgb6, 256> palette_{};
    int width_ = 0, height_ = 0;
    CellRows cellRows_ = CellRows::Two;
    PixelRect area_{};
    bool made_ = false;
};

}  // namespace tavik::platform
