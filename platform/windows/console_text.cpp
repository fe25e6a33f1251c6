/*
 * Copies text cells into the visible part of a console window, clipped to the window's size. The
 * constructor keeps the output handle only if it answers as a screen buffer, and draw() returns
 * early without it or once frozen. The window's place is read afresh at each draw, so a scroll or
 * resize in between is followed.
 */
#include "platform/windows/console_text.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "machine/codepage437.h"

namespace tavik::platform {

using namespace machine;

ConsoleText::ConsoleText() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    // A handle redirected to a file or pipe is not null, but fails the buffer query, so output_
    // stays null.
    if (out != INVALID_HANDLE_VALUE && out && GetConsoleScreenBufferInfo(out, &info)) output_ = out;
}

void ConsoleText::draw(const VideoMemory& video, bool clear) {
    if (!output_ || frozen_) return;
    const HANDLE out = static_cast<HANDLE>(output_);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    const SMALL_RECT window = info.srWindow;
    // srWindow's edges are inclusive: Left 0 and Right 79 make 80 columns.
    const int width = window.Right - window.Left + 1, height = window.Bottom - window.Top + 1;
    const int columns = std::min(width, kTextColumns), rows = std::min(height, kTextRows);
    if (clear || !drawn_) {
        // The first drawing erases what the shell left in the window.
        DWORD written = 0;
        for (int y = 0; y < height; ++y) {
            const COORD at{window.Left, static_cast<SHORT>(window.Top + y)};
            FillConsoleOutputCharacterW(out, L' ', width, at, &written);
            FillConsoleOutputAttribute(out, 0x07, width, at, &written);
        }
    }
    drawn_ = true;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns) * rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Video cells count from 1, the output array from 0.
            const TextCell& cell = video.cell(r + 1, c + 1);
            CHAR_INFO& out_cell = cells[static_cast<std::size_t>(r) * columns + c];
            out_cell.Char.UnicodeChar = static_cast<WCHAR>(GlyphOf(cell.ch));
            out_cell.Attributes = cell.attr & 0x7F;  // the blink bit would be a bright background
        }
    }
    SMALL_RECT region{window.Left, window.Top, static_cast<SHORT>(window.Left + columns - 1),
                      static_cast<SHORT>(window.Top + rows - 1)};
    WriteConsoleOutputW(out, cells.data(), COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                        &region);
    // Clamped to the drawn part: column 80 in a window 60 wide goes to its last column, so the
    // console need not scroll to show the cursor.
    const int row = std::clamp(video.cursorRow, 1, rows), column = std::clamp(video.cursorColumn, 1, columns);
    SetConsoleCursorPosition(out, COORD{static_cast<SHORT>(window.Left + column - 1), static_cast<SHORT>(window.Top + row - 1)});
}

}  // namespace tavik::platform
