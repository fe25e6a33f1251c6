// Where the picture goes on the screen: the monitor's 4:3 shape, as large as fits, centred.
#pragma once

namespace tavik::platform {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(PixelRect, PixelRect) = default;
};

// For an output of `width` x `height` pixels; the rest is the black border.
PixelRect PictureArea(int width, int height);

}  // namespace tavik::platform
