// A graphics screen in the shape the window shows it: scaled to any size by nearest neighbour,
// so that 320x200 gets the tall pixels of the 4:3 monitor (640x480: each column twice, each row
// two or three times).
#pragma once

#include <cstdint>
#include <vector>

#include "machine/video_memory.h"

namespace tavik::tools {

struct IndexedPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // colour numbers, row after row
};

// Output pixel (X, Y) shows the screen pixel under its centre: x = (2X + 1) * width / (2 * W),
// and the same for rows. A graphics mode only.
IndexedPicture ScalePicture(const machine::VideoMemory& video, int width, int height);

}  // namespace tavik::tools
