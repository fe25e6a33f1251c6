// The text screen drawn on a terminal: the changed cells of the 80x25 grid and the cursor,
// as VT sequences. It keeps what the terminal shows, so each update sends only the difference.
// A terminal that takes no sequences (TERM=dumb) gets the text as plain lines instead: what
// is written forward of the cursor, never rewritten.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/linux/terminal/terminal_colours.h"
#include "platform/linux/terminal/terminal_facts.h"
#include "machine/video_memory.h"

namespace tavik::platform {

using namespace machine;

struct TerminalStyle {
    bool sequences = true;
    ColourDepth depth = ColourDepth::Ansi16;
    bool utf8 = true;
};

// The terminal's record as the text screen goes by it.
constexpr TerminalStyle TextStyleOf(const TerminalFacts& facts) {
    return {facts.sequences, facts.textDepth, facts.utf8};
}

class TerminalScreen {
public:
    explicit TerminalScreen(TerminalStyle style) : style_(style) { forget(); }
    TerminalScreen(ColourDepth depth, bool utf8) : TerminalScreen(TerminalStyle{true, depth, utf8}) {}

    // Erases the whole terminal and homes its cursor; then draws the grid. Plain: a new page.
    std::string clearAndDraw(const VideoMemory& video, TerminalSize size);
    // The cells that differ from what the terminal shows, clipped to its size; then the cursor.
    std::string update(const VideoMemory& video, TerminalSize size);
    // The terminal's cursor at the text cursor, clipped to the terminal.
    std::string cursorAt(const VideoMemory& video, TerminalSize size) const;

    // Text written to the terminal behind the screen's back, which moved its cursor.
    void wroteBehind(std::string_view bytes);
    // A notice written at the terminal's cursor behind the screen's back, to be left readable:
    // from then until the next erase the grid's rows are drawn below it, the cursor's row on
    // the first free one, and nothing above that.
    void noticeWritten(const VideoMemory& video, TerminalSize size, std::string_view bytes);
    // What hands the terminal back to the shell: attributes reset and the cursor shown; with
    // `atTextCursor` the cursor at the text cursor, where the shell's prompt is to come; with
    // `endLine` a line end, unless the cursor is at the start of a line.
    std::string leave(const VideoMemory& video, TerminalSize size, bool atTextCursor, bool endLine);
    // Attributes reset and the cursor shown, for a moment when nothing else can be known.
    std::string_view reset() const;
    // Whether the terminal's cursor is at the start of a line after what was sent so far.
    bool atLineStart() const { return atLineStart_; }
    bool sequences() const { return style_.sequences; }

private:
    void forget();  // the terminal as freshly erased: blanks in its default colours
    std::string glyph(std::uint8_t byte) const;
    std::string plainUpdate(const VideoMemory& video, TerminalSize size);
    int shownRow(const VideoMemory& video, TerminalSize size) const;  // the cursor's, on the terminal

    TerminalStyle style_;
    std::array<TextCell, kTextColumns * kTextRows> shown_;
    bool atLineStart_ = true;  // the shell ran the program after a line end
    // The terminal's row of the grid's row r is r + rowOffset_; rows above firstRow_ hold a
    // notice and are not drawn; eraseBelow_: the rows from firstRow_ are still to be erased.
    int rowOffset_ = 0;
    int firstRow_ = 1;
    bool eraseBelow_ = false;
    // Plain: the row the terminal's line stands for, and what of it has been written.
    int plainRow_ = 1;
    std::string plainWritten_;
};

}  // namespace tavik::platform
