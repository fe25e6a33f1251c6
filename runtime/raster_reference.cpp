/*
 * Draws shapes one pixel at a time and counts writes, not distinct pixels. A line is clipped once
 * and then stepped without further tests, a box is four such lines, and circle points each go
 * through Plot's own test.
 */
#include "runtime/raster_reference.h"

#include <cstdlib>

namespace tavik::raster::reference {

std::uint32_t Plot(Surface s, int x, int y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    s.pixels[y * s.width + x] = colour;
    return 1;
}

std::uint32_t Line(Surface s, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    Segment seg{x1, y1, x2, y2};
    if (!ClipLine(s.width, s.height, seg)) return 0;
    const int dx = std::abs(seg.x2 - seg.x1), dy = std::abs(seg.y2 - seg.y1);
    const int stepX = seg.x2 >= seg.x1 ? 1 : -1, stepY = seg.y2 >= seg.y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int x = seg.x1, y = seg.y1, error = 2 * minor - major;
    for (int i = 0; i <= major; ++i) {
        s.pixels[y * s.width + x] = colour;
        // A zero error does not step: from (0,0) to (4,2) the error here runs 0, 4, 0, 4, 0, which
        // gives y = 0, 0, 1, 1, 2.
        if (error > 0) {
            (xMajor ? y : x) += xMajor ? stepY : stepX;
            error -= 2 * major;
        }
        error += 2 * minor;
        (xMajor ? x : y) += xMajor ? stepX : stepY;
    }
    return static_cast<std::uint32_t>(major + 1);
}

std::uint32_t Box(Surface s, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    // Adjoining edges both write their shared corner, so a 3 by 3 box fully on the surface returns
    // 12 for its 8 pixels.
    return reference::Line(s, x1, y1, x2, y1, colour) + reference::Line(s, x2, y1, x2, y2, colour) +
           reference::Line(s, x2, y2, x1, y2, colour) + reference::Line(s, x1, y2, x1, y1, colour);
}

std::uint32_t Circle(Surface s, int xc, int yc, int radius, std::uint8_t colour) {
    std::uint32_t written = 0;
    ForEachCirclePoint(xc, yc, radius, [&](int x, int y) { written += reference::Plot(s, x, y, colour); });
    return written;
}

}  // namespace tavik::raster::reference
