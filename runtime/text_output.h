// Writing text at the cursor with wrap and scroll, in every mode.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavik::detail {

// PrintText's rules: a line break first when the text does not fit the rest of a row that
// has text already; wrap at the width; a line break at the end when asked.
// Returns the pixels written (0 in ModeText).
std::uint32_t PutText(std::string_view text, bool lineBreak);
std::uint32_t PutLineBreak();
// Puts one character into a cell: ModeText takes it in the current colours; the graphics
// modes repaint the whole cell, glyph in the foreground on colour 0.
std::uint32_t PutCell(int row, int column, std::uint8_t ch);
// Exclusive-or of the lower half of a cell with the foreground (the line input's cursor).
std::uint32_t XorCursorCell(int row, int column);
// The last row of the scrolling text window for the given cursor row: rows - 1, or the last
// row when the cursor stands on it (then the whole screen scrolls).
int ScrollBottom(int row);
std::uint32_t ScrollUp(int bottom);
// Tells the back end what changed.
void TextDrawn(std::uint32_t pixels);

}  // namespace tavik::detail
