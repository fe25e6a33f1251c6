// The text screen drawn on a terminal: the changed cells of the 80x25 grid and the cursor,
// as VT sequences. It keeps what the terminal shows, so each update sends only the difference.
#pragma once

#include <array>
#include <string>

#include "platform/host/terminal_colours.h"
#include "platform/video_memory.h"

namespace tavik::platform {

struct TerminalSize {
    int rows = kTextRows;
    int columns = kTextColumns;
};

class TerminalScreen {
public:
    TerminalScreen(ColourDepth depth, bool utf8) : depth_(depth), utf8_(utf8) { forget(); }

    // Erases the whole terminal and homes its cursor; then draws the grid.
    std::string clearAndDraw(const VideoMemory& video, TerminalSize size);
    // The cells that differ from what the terminal shows, clipped to its size; then the cursor.
    std::string update(const VideoMemory& video, TerminalSize size);
    // The terminal's cursor at the text cursor, clipped to the terminal.
    static std::string cursorAt(const VideoMemory& video, TerminalSize size);

private:
    void forget();  // the terminal as freshly erased: blanks in its default colours
    std::string glyph(std::uint8_t byte) const;

    ColourDepth depth_;
    bool utf8_;
    std::array<TextCell, kTextColumns * kTextRows> shown_;
};

}  // namespace tavik::platform
