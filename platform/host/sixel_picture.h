// The graphics picture as sixel images (through libsixel), at the terminal's own pixels: the
// largest 4:3 area of the terminal that fits, its top-left corner on a cell's. Sixel images
// start at the cursor's cell, so what changed is sent again as whole bands of cell rows, each
// run of changed rows one image cut to the columns of cells that changed.
//
// The terminal must not scroll when an image reaches its last row (sixel display mode, DECSDM);
// setting that up is the screen's affair.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/picture_area.h"
#include "platform/host/terminal_palette.h"
#include "platform/video_memory.h"

namespace tavik::platform {

struct TerminalPixels {
    int columns = 0, rows = 0;           // cells
    int cellWidth = 0, cellHeight = 0;   // pixels of one cell
    friend bool operator==(TerminalPixels, TerminalPixels) = default;
};

// Where the picture goes on a terminal of that shape, in pixels.
PixelRect SixelArea(TerminalPixels terminal);

class SixelPicture {
public:
    SixelPicture();
    ~SixelPicture();
    SixelPicture(const SixelPicture&) = delete;
    SixelPicture& operator=(const SixelPicture&) = delete;

    // The bytes that bring the terminal from what it shows to `video`'s picture: all of it the
    // first time, after forget() and when the terminal's shape or the palette changed, else the
    // changed bands; nothing when nothing changed. Empty also when libsixel fails.
    std::string update(const VideoMemory& video, TerminalPixels terminal);
    // The terminal no longer shows the picture (it was cleared).
    void forget();

private:
    struct Encoder;
    std::string encodeBand(int top, int height, int left, int width);

    std::unique_ptr<Encoder> encoder_;
    TerminalPixels terminal_{};
    PixelRect area_{};
    std::array<Rgb6, 256> palette_{};
    std::array<Rgb24, 256> colours_{};
    std::vector<std::uint8_t> shown_, next_, band_;
};

}  // namespace tavik::platform
