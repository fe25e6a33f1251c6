// The terminal's answer to the primary device-attributes query (ESC [ c):
// ESC [ ? level ; attribute ; ... c, where attribute 4 among those after the level (61 and up)
// offers sixel graphics; the VT100's own form is ESC [ ? 1 ; options c.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavik::platform {

inline constexpr std::string_view kAskPrimaryAttributes = "\x1b[c";

struct PrimaryAttributes {
    enum class Found { Answer, Partial, None };
    Found found = Found::None;
    // The answer's bytes within the input, so that what was typed around it can be kept.
    std::size_t begin = 0, end = 0;
    std::vector<int> parameters;  // the level first

    bool offersSixel() const;
};

// The first answer in `input`. Partial: an answer has begun at `begin` and runs to the end of
// the input (read more). None: there is no answer, nor the start of one at the end.
PrimaryAttributes FindPrimaryAttributes(std::string_view input);

// The cell-size query (CSI 16 t) and its answer, ESC [ 6 ; height ; width t.
inline constexpr std::string_view kAskCellSize = "\x1b[16t";

struct CellSizeAnswer {
    bool found = false;
    std::size_t begin = 0, end = 0;
    int width = 0, height = 0;  // pixels
};

CellSizeAnswer FindCellSize(std::string_view input);

// Whether a cell of that many pixels is one to draw at: a font's (2 to 128 wide, 2 to 256 tall)
// on a terminal of `columns` x `rows` cells that fits in 8192x8192 pixels. A terminal that
// answers otherwise would have the picture take gigabytes; its pixels are then not known.
bool BelievableCellSize(int columns, int rows, int cellWidth, int cellHeight);

}  // namespace tavik::platform
