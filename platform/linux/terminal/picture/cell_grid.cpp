#include "platform/linux/terminal/picture/cell_grid.h"

#include "platform/linux/terminal/picture/picture_blocks.h"
#include "platform/linux/terminal/picture/terminal_palette.h"

namespace tavik::platform {

using namespace machine;

PixelRect HalfCellArea(int columns, int rows) { return PictureArea(columns, 2 * rows); }

CellGrid MakeCellGrid(const Frame& picture, int columns, int rows, CellRows cellRows) {
    CellGrid grid{columns, rows, std::vector<HalfBlockCell>(static_cast<std::size_t>(columns) * rows)};
    const PixelRect area = HalfCellArea(columns, rows);
    std::vector<std::uint8_t> blocks;
    std::array<Rgb24, 256> colours;
    for (int i = 0; i < 256; ++i) colours[i] = Rgb24Of(picture.palette[i]);
    if (cellRows == CellRows::One) {
        // The cells the area's half-cells touch.
        const int top = area.y / 2, bottom = (area.y + area.h + 1) / 2;
        ResamplePicture(picture, area.w, bottom - top, blocks);
        for (int y = top; y < bottom; ++y) {
            HalfBlockCell* row = grid.cells.data() + y * columns + area.x;
            const std::uint8_t* source = blocks.data() + (y - top) * area.w;
            for (int x = 0; x < area.w; ++x) row[x].upper = row[x].lower = colours[source[x]];
        }
        return grid;
    }
    ResamplePicture(picture, area.w, area.h, blocks);
    for (int y = 0; y < area.h; ++y) {
        const int canvasY = area.y + y;
        HalfBlockCell* row = grid.cells.data() + (canvasY / 2) * columns + area.x;
        const std::uint8_t* source = blocks.data() + y * area.w;
        for (int x = 0; x < area.w; ++x)
            (canvasY % 2 ? row[x].lower : row[x].upper) = colours[source[x]];
    }
    return grid;
}

}  // namespace tavik::platform
