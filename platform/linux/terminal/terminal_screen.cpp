#include "platform/linux/terminal/terminal_screen.h"

#include <algorithm>


#include "machine/codepage437.h"

namespace tavik::platform {

using namespace machine;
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

// The terminal's size, 80x25 when it does not tell.
TerminalSize Known(TerminalSize size) { return size.rows > 0 && size.columns > 0 ? size : TerminalSize{}; }

}  // namespace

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
    rowOffset_ = 0;
    firstRow_ = 1;
    eraseBelow_ = false;
    return "\x1b[0m\x1b[H\x1b[2J" + update(video, size);
}

std::string TerminalScreen::update(const VideoMemory& video, TerminalSize size) {
    if (!style_.sequences) return plainUpdate(video, size);
    const TerminalSize visible = Clip(video, size);
    const int terminalRows = Known(size).rows;
    atLineStart_ = CursorColumn(video, visible) == 1;
    std::string out;
    if (eraseBelow_ && firstRow_ <= terminalRows) out += MoveTo(firstRow_, 1) + "\x1b[J";
    eraseBelow_ = false;
    int rendition = -1;
    for (int row = 1; row <= std::min(video.rows, kTextRows); ++row) {
        const int shownAt = row + rowOffset_;
        if (shownAt < firstRow_ || shownAt > terminalRows) continue;
        // The whole span from the first to the last changed cell of the row, so that anything
        // else written to the terminal there is overwritten too.
        int first = 0, last = 0;
        for (int column = 1; column <= visible.columns; ++column) {
            if (Look(video.cell(row, column)) == shown_[(row - 1) * kTextColumns + (column - 1)]) continue;
            if (!first) first = column;
            last = column;
        }
        if (!first) continue;
        out += MoveTo(shownAt, first);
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

int TerminalScreen::shownRow(const VideoMemory& video, TerminalSize size) const {
    const int gridRow = std::clamp(video.cursorRow, 1, std::min(video.rows, kTextRows));
    return std::clamp(gridRow + rowOffset_, 1, Known(size).rows);
}

std::string TerminalScreen::cursorAt(const VideoMemory& video, TerminalSize size) const {
    return MoveTo(shownRow(video, size), CursorColumn(video, Clip(video, size)));
}

void TerminalScreen::noticeWritten(const VideoMemory& video, TerminalSize size, std::string_view bytes) {
    if (!style_.sequences || bytes.empty()) return wroteBehind(bytes);
    size = Known(size);
    // Where the terminal's cursor goes: lines wrap at its width and scroll at its bottom.
    int row = shownRow(video, size), column = CursorColumn(video, Clip(video, size));
    bool wrapPending = false;
    for (const char c : bytes) {
        if (c == '\n' || c == '\r') {
            if (c == '\n') ++row;
            column = 1;
            wrapPending = false;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {  // not inside a UTF-8 character
            if (wrapPending) ++row, column = 1, wrapPending = false;
            if (column == size.columns) wrapPending = true;
            else ++column;
        }
        row = std::min(row, size.rows);  // the terminal scrolled
    }
    atLineStart_ = column == 1 && !wrapPending;
    const int free = atLineStart_ ? row : row + 1;
    const int gridRow = std::clamp(video.cursorRow, 1, std::min(video.rows, kTextRows));
    rowOffset_ = free - gridRow;
    firstRow_ = free;
    eraseBelow_ = true;
    forget();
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
