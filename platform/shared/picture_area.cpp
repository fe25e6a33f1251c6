/*
 * Compares the output's shape with 4:3 by cross-multiplying, fills the tighter side and centres
 * the rest.
 */
#include "platform/shared/picture_area.h"

namespace tavik::platform {

PixelRect PictureArea(int width, int height) {
    PixelRect r;
    if (static_cast<long>(width) * 3 > static_cast<long>(height) * 4) {
        r.h = height;
        // Rounds to nearest: a height of 500 gives 2001 / 3 = 667.
        r.w = static_cast<int>((static_cast<long>(height) * 4 + 1) / 3);
    } else {
        r.w = width;
        r.h = static_cast<int>((static_cast<long>(width) * 3 + 2) / 4);
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

}  // namespace tavik::platform
