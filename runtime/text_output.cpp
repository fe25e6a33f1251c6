/*
 * Writes text into character cells or, in graphics modes, paints glyphs into the pixels, wrapping
 * and scrolling at the shared cursor. PutText walks the bytes through PutCell and calls
 * PutLineBreak where a row ends, which scrolls with ScrollUp when it cannot move down. Pixel
 * counts are summed on the way up for the caller to hand to TextDrawn, since nothing else here
 * informs the back end.
 */
#include "runtime/text_output.h"

#include <cstring>

#include "machine/fonts.h"
#include "runtime/services_state.h"

namespace tavik::detail {
namespace {

using machine::DisplayMode;

int CellHeight() { return Video().mode == DisplayMode::Graphics320 ? 8 : 16; }

std::uint8_t GlyphRow(std::uint8_t ch, int row) {
    return CellHeight() == 8 ? machine::font::Glyph8x8(ch)[row] : machine::font::Glyph8x16(ch)[row];
}

std::uint8_t GraphicsForeground() { return static_cast<std::uint8_t>(services.foreground); }

}  // namespace

std::uint32_t PutCell(int row, int column, std::uint8_t ch) {
    auto& v = Video();
    if (!InGraphics()) {
        v.cell(row, column) = {ch, TextAttribute()};
        return 0;
    }
    const int h = CellHeight();
    const std::uint8_t fg = GraphicsForeground();
    std::uint8_t* p = v.row((row - 1) * h) + (column - 1) * 8;
    for (int y = 0; y < h; ++y, p += v.width) {
        const std::uint8_t bits = GlyphRow(ch, y);
        // Clear bits write 0, so the old contents of the cell need no erasing first.
        for (int x = 0; x < 8; ++x) p[x] = (bits & (0x80 >> x)) ? fg : 0;
    }
    v.damage.mark((column - 1) * 8, (row - 1) * h, column * 8 - 1, row * h - 1);
    return static_cast<std::uint32_t>(8 * h);
}

// A second call with the same foreground restores the cell; foreground 0 changes no pixel.
std::uint32_t XorCursorCell(int row, int column) {
    if (!InGraphics()) return 0;
    auto& v = Video();
    const int h = CellHeight();
    const std::uint8_t fg = GraphicsForeground();
    for (int y = h / 2; y < h; ++y) {
        std::uint8_t* p = v.row((row - 1) * h + y) + (column - 1) * 8;
        for (int x = 0; x < 8; ++x) p[x] ^= fg;
    }
    v.damage.mark((column - 1) * 8, (row - 1) * h + h / 2, column * 8 - 1, row * h - 1);
    return static_cast<std::uint32_t>(8 * (h - h / 2));
}

int ScrollBottom(int row) {
    const int rows = Video().rows;
    return row >= rows ? rows : rows - 1;
}

std::uint32_t ScrollUp(int bottom) {
    auto& v = Video();
    if (!InGraphics()) {
        const std::size_t rowCells = machine::kTextColumns;
        std::memmove(v.cells.data(), v.cells.data() + rowCells,
                     (bottom - 1) * rowCells * sizeof(machine::TextCell));
        for (int c = 1; c <= machine::kTextColumns; ++c) v.cell(bottom, c) = {' ', TextAttribute()};
        return 0;
    }
    const int h = CellHeight();
    const std::size_t rowBytes = static_cast<std::size_t>(v.width) * h;
    // Source and target overlap, hence memmove. Rows below bottom stay, and moved pixels count as
    // written.
    std::memmove(v.pixels.data(), v.pixels.data() + rowBytes, (bottom - 1) * rowBytes);
    std::memset(v.pixels.data() + (bottom - 1) * rowBytes, 0, rowBytes);
    v.damage.mark(0, 0, v.width - 1, bottom * h - 1);
    return static_cast<std::uint32_t>(bottom * rowBytes);
}

std::uint32_t PutLineBreak() {
    auto& v = Video();
    v.cursorColumn = 1;
    const int bottom = ScrollBottom(v.cursorRow);
    // With 25 rows, row 23 moves to 24 without scrolling, while rows 24 and 25 stay and scroll.
    if (v.cursorRow < bottom) {
        ++v.cursorRow;
        return 0;
    }
    v.cursorRow = bottom;
    return ScrollUp(bottom);
}

std::uint32_t PutText(std::string_view text, bool lineBreak) {
    auto& v = Video();
    std::uint32_t pixels = 0;
    const int roomLeft = v.columns - v.cursorColumn + 1;
    // At column 71 of 80, 10 characters stay on the row and 11 break first; from column 1 a long
    // text just wraps.
    if (static_cast<int>(text.size()) > roomLeft && v.cursorColumn != 1) pixels += PutLineBreak();
    for (unsigned char ch : text) {
        // The wrap waits for the next character, so a text that exactly fills the row leaves the
        // cursor one past the last column and does not scroll.
        if (v.cursorColumn > v.columns) pixels += PutLineBreak();
        pixels += PutCell(v.cursorRow, v.cursorColumn, ch);
        ++v.cursorColumn;
    }
    if (lineBreak) pixels += PutLineBreak();
    return pixels;
}

void TextDrawn(std::uint32_t pixels) {
    if (InGraphics())
        Machine().pixelsWritten(pixels);
    else
        Machine().textChanged();
}

}  // namespace tavik::detail
