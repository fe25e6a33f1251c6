// Pixel drawing on an indexed surface: clipped points, lines, boxes and circles.
// Each function returns the number of pixels it wrote, and marks the tiles it may have written
// in the surface's damage, when it has one (a surface of at most 640x480). The pixels and counts are those of the
// plain rules in raster_reference.h; these are the fast versions the services use.
#pragma once

#include <cstdint>

#include "machine/damage.h"

namespace tavik::raster {

struct Surface {
    std::uint8_t* pixels;
    int width;
    int height;
    machine::Damage* damage = nullptr;
};

struct Segment {
    int x1, y1, x2, y2;
};

// Clips against the left, right, top and bottom edges in that order; each cut point's other
// coordinate is rounded to the nearest pixel. False when nothing of the line is on the surface.
bool ClipLine(int width, int height, Segment& s);

inline bool Inside(int x, int y, int width, int height) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(height);
}

// Inline: a dot is so little work that the call would be most of it.
inline std::uint32_t Plot(Surface s, int x, int y, std::uint8_t colour) {
    if (!Inside(x, y, s.width, s.height)) return 0;
    s.pixels[y * s.width + x] = colour;
    if (s.damage) s.damage->markPoint(x, y);
    return 1;
}
std::uint32_t Line(Surface s, int x1, int y1, int x2, int y2, std::uint8_t colour);
std::uint32_t Box(Surface s, int x1, int y1, int x2, int y2, std::uint8_t colour);
// Midpoint circle with eight-way symmetry; pixels off the surface are skipped one by one.
std::uint32_t Circle(Surface s, int xc, int yc, int radius, std::uint8_t colour);

}  // namespace tavik::raster
