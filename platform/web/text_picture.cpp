/*
 * Draws the text screen's cells into a frame as colour numbers, and gives the same cells as UTF-8
 * lines. The screen and its blink layer share one size and palette, so a cell covers the same
 * pixels in both.
 */
#include "platform/web/text_picture.h"

#include "machine/codepage437.h"
#include "machine/text_screen_picture.h"

namespace tavik::platform {

using namespace machine;
namespace {

constexpr int kCellWidth = kTextCellWidth, kCellHeight = kTextCellHeight;
constexpr std::uint8_t kBlink = 0x80;

// Comes before Fill, which takes out.width as the length of a pixel line.
void Start(Frame& out) {
    out.width = kTextPictureWidth;
    out.height = kTextPictureHeight;
}

void Fill(Frame& out, int row, int column, std::uint8_t colour) {
    for (int y = 0; y < kCellHeight; ++y) {
        std::uint8_t* line = out.pixels.data() + ((row * kCellHeight + y) * out.width + column * kCellWidth);
        for (int x = 0; x < kCellWidth; ++x) line[x] = colour;
    }
}

}  // namespace

void DrawTextScreen(const VideoMemory& video, Frame& out) {
    Start(out);
    DrawTextCells(video, true, out.pixels.data());
    out.palette = video.palette;
}

bool DrawBlinkLayer(const VideoMemory& video, Frame& out) {
    if (!AnyCellBlinks(video)) return false;
    Start(out);
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column) {
            // Cells are counted from 1, the picture's rows and columns from 0.
            const TextCell cell = video.cell(row + 1, column + 1);
            // The mask drops the blink bit from the background: 0x9E shifts to 9 and leaves colour
            // 1.
            Fill(out, row, column, cell.attr & kBlink ? cell.attr >> 4 & 7 : kSeeThrough);
        }
    out.palette = video.palette;
    return true;
}

std::string TextScreenLines(const VideoMemory& video) {
    std::string text;
    for (int row = 1; row <= kTextRows; ++row) {
        // A zero character counts as blank here; a row of blanks ends at 0 and still gives its
        // line break.
        int end = kTextColumns;
        while (end > 0 && (video.cell(row, end).ch == ' ' || video.cell(row, end).ch == 0)) --end;
        for (int column = 1; column <= end; ++column) text += GlyphUtf8(video.cell(row, column).ch);
        text += '\n';
    }
    return text;
}

}  // namespace tavik::platform
