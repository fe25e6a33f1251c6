#include "platform/web/text_picture.h"

#include "machine/codepage437.h"
#include "machine/fonts.h"

namespace tavik::platform {

using namespace machine;
namespace {

constexpr int kCellWidth = 8, kCellHeight = 16;
constexpr std::uint8_t kBlink = 0x80;

void Start(Frame& out) {
    out.width = kTextColumns * kCellWidth;
    out.height = kTextRows * kCellHeight;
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
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column) {
            const TextCell cell = video.cell(row + 1, column + 1);
            const font::Glyph16& glyph = font::Glyph8x16(cell.ch);
            const std::uint8_t fg = cell.attr & 15, bg = cell.attr >> 4 & 7;
            for (int y = 0; y < kCellHeight; ++y) {
                std::uint8_t* line = out.pixels.data() + ((row * kCellHeight + y) * out.width + column * kCellWidth);
                for (int x = 0; x < kCellWidth; ++x) line[x] = glyph[y] & (0x80 >> x) ? fg : bg;
            }
        }
    out.palette = video.palette;
}

bool DrawBlinkLayer(const VideoMemory& video, Frame& out) {
    bool any = false;
    for (const TextCell& cell : video.cells) any = any || (cell.attr & kBlink) != 0;
    if (!any) return false;
    Start(out);
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column) {
            const TextCell cell = video.cell(row + 1, column + 1);
            Fill(out, row, column, cell.attr & kBlink ? cell.attr >> 4 & 7 : kSeeThrough);
        }
    out.palette = video.palette;
    return true;
}

std::string TextScreenLines(const VideoMemory& video) {
    std::string text;
    for (int row = 1; row <= kTextRows; ++row) {
        int end = kTextColumns;
        while (end > 0 && (video.cell(row, end).ch == ' ' || video.cell(row, end).ch == 0)) --end;
        for (int column = 1; column <= end; ++column) text += GlyphUtf8(video.cell(row, column).ch);
        text += '\n';
    }
    return text;
}

}  // namespace tavik::platform
