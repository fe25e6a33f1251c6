// The graphics picture as sixel images (through libsixel), at the terminal's own pixels: the
// largest 4:3 area of the terminal that fits, its top-left corner on a cell's. After the first
// image only what changed is sent: one image over the changes, from the cell corner above and
// left of them (where the cursor can put it), transparent wherever the picture is unchanged, so
// that the bytes go with the pixels that changed rather than with the area.
//
// The terminal must not scroll when an image reaches its last row (sixel display mode, DECSDM);
// setting that up is the screen's affair.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/shared/picture_area.h"
#include "platform/linux/terminal/picture/terminal_palette.h"
#include "platform/video_memory.h"

namespace tavik::platform {

struct TerminalPixels {
    int columns = 0, rows = 0;           // cells
    int cellWidth = 0, cellHeight = 0;   // pixels of one cell
    int left = 0, top = 0;               // cells of the terminal before these, at the left and top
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

    // The bytes that bring the terminal from what it shows to the picture of `video` (in a
    // graphics mode), each image after a cursor move to its top-left cell: all of it the
    // first time, after forget() and when the terminal's shape or the palette changed, else the
    // changes; nothing when nothing changed. Empty also when libsixel fails.
    std::string update(const VideoMemory& video, TerminalPixels terminal);
    // The terminal no longer shows the picture (it was cleared).
    void forget();

private:
    struct Encoder;
    PixelRect changes() const;  // between shown_ and next_; empty when none
    std::string image(PixelRect r, bool changesOnly);

    std::unique_ptr<Encoder> encoder_;
    TerminalPixels terminal_{};
    PixelRect area_{};
    std::array<Rgb6, 256> palette_{};
    std::array<Rgb24, 256> colours_{};
    std::vector<std::uint8_t> source_;  // the picture's pixels at the last update
    std::vector<std::uint8_t> shown_, next_, band_;
};

}  // namespace tavik::platform
