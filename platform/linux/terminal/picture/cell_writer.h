// The bytes that bring a terminal from one cell grid to the next: only the cells that changed,
// a cursor move only where the next changed cell is not where the cursor stands, and a colour
// only when it is not already set; cells of the same two colours are written one after the
// other, so that each pair is set once. A change of size or place (or nothing shown yet) redraws
// every cell; the grid's cells are placed on the terminal at its left and top.
//
// Colours are compared as the terminal will show them, so at 256 or 16 colours a change too
// small to show sends nothing. A cell of one colour is a space on that background, so a grid
// made with one picture row a cell is pure ASCII; a cell of two is whichever of U+2580 (upper
// half) and U+2584 (lower half), in UTF-8, needs the fewer colour changes.
#pragma once

#include <string>

#include "platform/linux/terminal/picture/cell_grid.h"
#include "platform/linux/terminal/terminal_colours.h"

namespace tavik::platform {

// Nothing is assumed of the terminal's cursor or colours at the start of the bytes; they end
// with the colours of the last cell drawn still set.
std::string CellUpdate(const CellGrid& shown, const CellGrid& now, ColourDepth depth);

// The whole terminal erased to black as a grid's cells show it at `depth`, for the part of a
// terminal that a grid does not cover; the attributes reset after it.
std::string EraseToBlack(ColourDepth depth);

}  // namespace tavik::platform
