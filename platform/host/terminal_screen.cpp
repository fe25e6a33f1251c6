#include "platform/host/terminal_screen.h"

#include <algorithm>

#include "platform/host/codepage437.h"

namespace tavik::platform {
namespace {

bool IsBlank(std::uint8_t ch) { return ch == 0x00 || ch == 0x20 || ch == 0xFF; }

// What the terminal shows of a cell: a blank looks only of its background.
TextCell Look(TextCell cell) {
    if (IsBlank(cell.ch)) return {' ', static_cast<std::uint8_t>(cell.attr & 0x70)};
    return cell;
}

std::string MoveTo(int row1, int column1) {
    return "\x1b[" + std::to_string(row1) + ';' + std::to_string(column1) + 'H';
}

// The part of the grid the terminal shows; one that does not tell its size is taken as 80x25.
TerminalSize Clip(const VideoMemory& video, TerminalSize size) {
    if (size.rows <= 0 || size.columns <= 0) size = {};
    return {std::min({size.rows, video.rows, kTextRows}),
            std::min({size.columns, video.columns, kTextColumns})};
}

}  // namespace

void TerminalScreen::forget() { shown_.fill(Look(TextCell{' ', 0x07})); }

std::string TerminalScreen::glyph(std::uint8_t byte) const {
    return utf8_ ? GlyphUtf8(byte) : std::string(1, GlyphAscii(byte));
}

std::string TerminalScreen::clearAndDraw(const VideoMemory& video, TerminalSize size) {
    forget();
    return "\x1b[0m\x1b[H\x1b[2J" + update(video, size);
}

std::string TerminalScreen::update(const VideoMemory& video, TerminalSize size) {
    const TerminalSize visible = Clip(video, size);
    std::string out;
    int rendition = -1;
    for (int row = 1; row <= visible.rows; ++row) {
        // The whole span from the first to the last changed cell of the row, so that anything
        // else written to the terminal there is overwritten too.
        int first = 0, last = 0;
        for (int column = 1; column <= visible.columns; ++column) {
            if (Look(video.cell(row, column)) == shown_[(row - 1) * kTextColumns + (column - 1)]) continue;
            if (!first) first = column;
            last = column;
        }
        if (!first) continue;
        out += MoveTo(row, first);
        for (int column = first; column <= last; ++column) {
            const TextCell cell = Look(video.cell(row, column));
            // A blank shows only its background: any rendition with that one will do.
            const bool sameLook = IsBlank(cell.ch) && rendition >= 0 && (rendition & 0x70) == cell.attr;
            if (cell.attr != rendition && !sameLook) {
                out += Rendition(cell.attr, depth_, video.palette);
                rendition = cell.attr;
            }
            out += glyph(cell.ch);
            shown_[(row - 1) * kTextColumns + (column - 1)] = cell;
        }
    }
    if (!out.empty()) out = "\x1b[?25l" + out + "\x1b[0m\x1b[?25h";
    return out + cursorAt(video, size);
}

std::string TerminalScreen::cursorAt(const VideoMemory& video, TerminalSize size) {
    const TerminalSize visible = Clip(video, size);
    const int row = std::clamp(video.cursorRow, 1, visible.rows);
    const int column = std::clamp(video.cursorColumn, 1, visible.columns);
    return MoveTo(row, column);
}

}  // namespace tavik::platform
