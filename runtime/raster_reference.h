// The plain drawing rules, pixel by pixel: which pixels a point, line, box or circle writes.
// The drawing the services use (raster.h) must write the same pixels and counts; this one is
// kept simple so it can be read as the rules and checked against.
#pragma once

#include <cstdint>

#include "runtime/raster.h"

namespace tavik::raster::reference {

std::uint32_t Plot(Surface s, int x, int y, std::uint8_t colour);
// Clipped once (ClipLine), then Bresenham: both ends drawn, one pixel per step along the longer
// axis, the other axis stepping when the error term is above zero.
std::uint32_t Line(Surface s, int x1, int y1, int x2, int y2, std::uint8_t colour);
// The four edges as lines: top, right, bottom, left.
std::uint32_t Box(Surface s, int x1, int y1, int x2, int y2, std::uint8_t colour);
// Midpoint circle, eight points a step, each tested against the surface by itself.
std::uint32_t Circle(Surface s, int xc, int yc, int radius, std::uint8_t colour);

// The midpoint circle's points with eight-way symmetry, unclipped, in the order Circle draws them.
template <class Point>
void ForEachCirclePoint(int xc, int yc, int radius, Point point) {
    int x = 0, y = radius, d = 1 - radius;
    while (x <= y) {
        point(xc + x, yc + y), point(xc - x, yc + y), point(xc + x, yc - y), point(xc - x, yc - y);
        point(xc + y, yc + x), point(xc - y, yc + x), point(xc + y, yc - x), point(xc - y, yc - x);
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
}

}  // namespace tavik::raster::reference
