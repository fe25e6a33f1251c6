/*
 * Turns a palette picture into terminal cells in two steps: the picture is reduced to one palette
 * index a block, then the indices are looked up as colours and laid into the grid. CellPicture
 * keeps both results between calls, so an unchanged picture costs nothing and a small change
 * resamples only part.
 */
#include "platform/linux/terminal/picture/cell_grid.h"

#include "platform/linux/terminal/picture/picture_blocks.h"
#include "platform/linux/terminal/picture/terminal_palette.h"

namespace tavik::platform {

using namespace machine;

PixelRect HalfCellArea(int columns, int rows) { return PictureArea(columns, 2 * rows); }

CellGrid MakeCellGrid(const Frame& picture, int columns, int rows, CellRows cellRows) {
    CellPicture cells;
    // A null `changed` forces the full path; the grid is copied out before `cells` dies.
    return cells.update(picture, nullptr, columns, rows, cellRows);
}

const CellGrid& CellPicture::update(const Frame& picture, const Damage* changed, int columns, int rows,
                                    CellRows cellRows) {
    // A new palette also needs the full path, as only that refills colours_.
    const bool same = made_ && changed && grid_.columns == columns && grid_.rows == rows && width_ == picture.width &&
                      height_ == picture.height && cellRows_ == cellRows && palette_ == picture.palette;
    area_ = HalfCellArea(columns, rows);
    // With one picture row a cell: the cells the area's half-cells touch.
    const int top = cellRows == CellRows::One ? area_.y / 2 : area_.y;
    // Rounded outwards: an area at y 3 of height 5 covers half-cells 3 to 7, so cells 1 to 3,
    // height 3.
    const int height = cellRows == CellRows::One ? (area_.y + area_.h + 1) / 2 - top : area_.h;
    if (same) {
        if (changed->empty()) return grid_;
        ResampleChanged(picture, *changed, area_.w, height, blocks_, &sampled_);
    } else {
        // New cells start black, and colour() writes only inside the area, which leaves the border
        // black.
        grid_ = {columns, rows, std::vector<HalfBlockCell>(static_cast<std::size_t>(columns) * rows)};
        width_ = picture.width;
        height_ = picture.height;
        cellRows_ = cellRows;
        palette_ = picture.palette;
        for (int i = 0; i < 256; ++i) colours_[i] = Rgb24Of(palette_[i]);
        ResamplePicture(picture, area_.w, height, blocks_);
        sampled_.assign(picture.pixels.begin(), picture.pixels.begin() + static_cast<std::ptrdiff_t>(width_) * height_);
        made_ = true;
    }
    colour();
    return grid_;
}

void CellPicture::colour() {
    if (cellRows_ == CellRows::One) {
        const int top = area_.y / 2, bottom = (area_.y + area_.h + 1) / 2;
        for (int y = top; y < bottom; ++y) {
            HalfBlockCell* row = grid_.cells.data() + y * grid_.columns + area_.x;
            const std::uint8_t* source = blocks_.data() + (y - top) * area_.w;
            for (int x = 0; x < area_.w; ++x) row[x].upper = row[x].lower = colours_[source[x]];
        }
        return;
    }
    for (int y = 0; y < area_.h; ++y) {
        // An odd canvas row is a cell's lower half: canvas row 3 is the lower half of cell row 1,
        // row 4 the upper half of row 2.
        const int canvasY = area_.y + y;
        HalfBlockCell* row = grid_.cells.data() + (canvasY / 2) * grid_.columns + area_.x;
        const std::uint8_t* source = blocks_.data() + y * area_.w;
        for (int x = 0; x < area_.w; ++x) (canvasY % 2 ? row[x].lower : row[x].upper) = colours_[source[x]];
    }
}

}  // namespace tavik::platform
