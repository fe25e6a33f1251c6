// The graphics picture as sixel images over a block of whole terminal cells:
// the picture in the largest 4:3 area that holds it crisply (whole multiples of 640x480, as
// many as fit; below that the largest 4:3 area, by blocks), centred, its top-left corner on a
// cell's; black around it.
//
// Every image covers whole cells and paints each of its pixels: terminals differ in what they do
// with the uncovered part of a cell, with pixels an image leaves out and with the background
// behind an image, and none of that differs for an image like this. The first image covers the
// whole block, the border too, in bands a few cells high; after it only cells whose pixels changed are sent, as a few
// rectangles of cells (neighbouring changed cells joined), so that the bytes go with the changes
// rather than with the area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/shared/frame.h"
#include "platform/shared/picture_area.h"
#include "platform/linux/terminal/picture/terminal_palette.h"

namespace tavik::platform {

using namespace machine;

struct TerminalPixels {
    int columns = 0, rows = 0;           // cells of the block the picture is drawn in
    int cellWidth = 0, cellHeight = 0;   // pixels of one cell
    int left = 0, top = 0;               // cells of the terminal before the block, at the left and top
    friend bool operator==(TerminalPixels, TerminalPixels) = default;
};

// What sixel pictures may cost the link (see byte_budget.h): under 1 MB in any second, as a
// slow or remote terminal can take. A picture that repaints many cells then waits, and the next
// one sent covers every change since.
inline constexpr double kSixelBytesPerSecond = 600'000, kSixelBurst = 50'000;

// Where the picture goes in the block, in pixels from its top-left corner.
PixelRect SixelArea(TerminalPixels block);

// A rectangle of cells of the block.
struct CellRect {
    int column = 0, row = 0, columns = 0, rows = 0;
    friend bool operator==(CellRect, CellRect) = default;
};

// The rectangles that cover the changed cells (row-major flags, `columns` a row): runs of a row
// joined across gaps of up to `gap` unchanged cells, and runs of the same columns in rows one
// under the other joined into one.
std::vector<CellRect> ChangedRectangles(const std::vector<bool>& changed, int columns, int gap);

class SixelPicture {
public:
    SixelPicture();
    SixelPicture(const SixelPicture&) = delete;
    SixelPicture& operator=(const SixelPicture&) = delete;

    // The bytes that bring the terminal from what it shows to `picture`, each image after a
    // cursor move to its top-left cell: the whole block the first time, after forget() and when
    // the block or the palette changed, else the changed cells; nothing when nothing changed.
    // `changed`: where `picture` differs from the one of the last call, which only there is
    // sampled again; null when that is not known.
    std::string update(const Frame& picture, const Damage* changed, TerminalPixels block);
    // The terminal no longer shows the picture (it was cleared).
    void forget();

private:
    std::vector<CellRect> changedCells() const;  // between shown_ and next_
    std::vector<CellRect> bands() const;         // the whole block
    void image(CellRect r, std::string& out);

    TerminalPixels block_{};
    PixelRect area_{};
    std::array<Rgb6, 256> palette_{};
    std::array<Rgb24, 256> colours_{};
    int width_ = 0, height_ = 0;  // of the picture
    std::vector<std::uint8_t> shown_, next_, band_;
};

}  // namespace tavik::platform
