#include "platform/linux/terminal/terminal_screen.h"

#include <algorithm>

#include <cstdlib>

#include "platform/pc/codepage437.h"
#include "platform/linux/terminal/terminal_encoding.h"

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

constexpr std::string_view kReset = "\x1b[0m\x1b[?25h";
constexpr std::string_view kLineEnd = "\r\n";

int CursorColumn(const VideoMemory& video, TerminalSize visible) {
    return std::clamp(video.cursorColumn, 1, visible.columns);
}

}  // namespace

TerminalStyle TerminalStyleFromEnvironment() {
    const char* term = std::getenv("TERM");
    return {!(term && std::string_view(term) == "dumb"),
            TextColourDepthFromEnv(std::getenv("COLORTERM"), std::getenv("NO_COLOR")), LocaleIsUtf8()};
}

void TerminalScreen::forget() { shown_.fill(Look(TextCell{' ', 0x07})); }

std::string TerminalScreen::glyph(std::uint8_t byte) const {
    if (IsBlank(byte)) return " ";
    return style_.utf8 ? GlyphUtf8(byte) : std::string(1, GlyphAscii(byte));
}

std::string TerminalScreen::clearAndDraw(const VideoMemory& video, TerminalSize size) {
    forget();
    if (!style_.sequences) {
        // Nothing can be erased: the new page starts on a line of its own.
        std::string out = atLineStart_ ? "" : std::string(kLineEnd);
        atLineStart_ = true;
        plainRow_ = 1;
        plainWritten_.clear();
        return out + plainUpdate(video, size);
    }
    return "\x1b[0m\x1b[H\x1b[2J" + update(video, size);
}

std::string TerminalScreen::update(const VideoMemory& video, TerminalSize size) {
    if (!style_.sequences) return plainUpdate(video, size);
    const TerminalSize visible = Clip(video, size);
    atLineStart_ = CursorColumn(video, visible) == 1;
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
                out += Rendition(cell.attr, style_.depth, video.palette);
                rendition = cell.attr;
            }
            out += glyph(cell.ch);
            shown_[(row - 1) * kTextColumns + (column - 1)] = cell;
        }
    }
    if (!out.empty()) out = "\x1b[?25l" + out + std::string(kReset);
    return out + cursorAt(video, size);
}

std::string TerminalScreen::cursorAt(const VideoMemory& video, TerminalSize size) {
    const TerminalSize visible = Clip(video, size);
    const int row = std::clamp(video.cursorRow, 1, visible.rows);
    return MoveTo(row, CursorColumn(video, visible));
}

std::string TerminalScreen::plainUpdate(const VideoMemory& video, TerminalSize size) {
    const TerminalSize visible = Clip(video, size);
    const int row = std::clamp(video.cursorRow, 1, visible.rows);
    std::string out;
    // The bytes of `r` from column `from` up to `to`, as glyphs.
    const auto text = [&](int r, std::size_t from, int to) {
        for (int column = static_cast<int>(from) + 1; column <= to; ++column) out += glyph(video.cell(r, column).ch);
    };
    if (row < plainRow_) {
        // The cursor went up: what is above cannot be rewritten; go on from a new line.
        if (!atLineStart_) out += kLineEnd;
        plainRow_ = row;
        plainWritten_.clear();
    }
    for (; plainRow_ < row; ++plainRow_) {
        int last = visible.columns;
        while (last > 0 && IsBlank(video.cell(plainRow_, last).ch)) --last;
        text(plainRow_, plainWritten_.size(), last);
        out += kLineEnd;
        plainWritten_.clear();
    }
    const int before = CursorColumn(video, visible) - 1;
    if (before > static_cast<int>(plainWritten_.size())) {
        text(row, plainWritten_.size(), before);
        plainWritten_.resize(before, ' ');
    }
    atLineStart_ = plainWritten_.empty();
    return out;
}

void TerminalScreen::wroteBehind(std::string_view bytes) {
    if (!bytes.empty()) atLineStart_ = bytes.back() == '\n' || bytes.back() == '\r';
}

std::string TerminalScreen::leave(const VideoMemory& video, TerminalSize size, bool atTextCursor, bool endLine) {
    std::string out(reset());
    if (atTextCursor) out += style_.sequences ? cursorAt(video, size) : plainUpdate(video, size);
    if (atTextCursor && style_.sequences) atLineStart_ = CursorColumn(video, Clip(video, size)) == 1;
    if (endLine && !atLineStart_) out += kLineEnd;
    atLineStart_ = atLineStart_ || endLine;
    return out;
}

std::string_view TerminalScreen::reset() const { return style_.sequences ? kReset : std::string_view(); }

}  // namespace tavik::platform
