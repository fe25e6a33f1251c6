#include "runtime/raster.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace tavik::raster {
namespace {

// num / den rounded to the nearest integer, halves away from zero; den != 0.
long long RoundedQuotient(long long num, long long den) {
    if (den < 0) num = -num, den = -den;
    return num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
}

// Moves the end (ax, ay) of the segment to x = edge, along the line through (bx, by).
void CutAtX(int& ax, int& ay, int bx, int by, int edge) {
    ay += static_cast<int>(RoundedQuotient(static_cast<long long>(edge - ax) * (by - ay), bx - ax));
    ax = edge;
}

void CutAtY(int& ax, int& ay, int bx, int by, int edge) {
    ax += static_cast<int>(RoundedQuotient(static_cast<long long>(edge - ay) * (bx - ax), by - ay));
    ay = edge;
}

// Clips both ends against one vertical edge: keep x >= edge (keepAbove) or x <= edge.
bool ClipX(Segment& s, int edge, bool keepAbove) {
    auto outside = [&](int x) { return keepAbove ? x < edge : x > edge; };
    bool out1 = outside(s.x1), out2 = outside(s.x2);
    if (out1 && out2) return false;
    if (out1) CutAtX(s.x1, s.y1, s.x2, s.y2, edge);
    if (out2) CutAtX(s.x2, s.y2, s.x1, s.y1, edge);
    return true;
}

bool ClipY(Segment& s, int edge, bool keepAbove) {
    auto outside = [&](int y) { return keepAbove ? y < edge : y > edge; };
    bool out1 = outside(s.y1), out2 = outside(s.y2);
    if (out1 && out2) return false;
    if (out1) CutAtY(s.x1, s.y1, s.x2, s.y2, edge);
    if (out2) CutAtY(s.x2, s.y2, s.x1, s.y1, edge);
    return true;
}

std::uint32_t HorizontalSpan(Surface s, int y, int xa, int xb, std::uint8_t colour) {
    if (xa > xb) std::swap(xa, xb);
    std::memset(s.pixels + y * s.width + xa, colour, static_cast<std::size_t>(xb - xa + 1));
    return static_cast<std::uint32_t>(xb - xa + 1);
}

std::uint32_t VerticalSpan(Surface s, int x, int ya, int yb, std::uint8_t colour) {
    if (ya > yb) std::swap(ya, yb);
    std::uint8_t* p = s.pixels + ya * s.width + x;
    for (int y = ya; y <= yb; ++y, p += s.width) *p = colour;
    return static_cast<std::uint32_t>(yb - ya + 1);
}

}  // namespace

bool ClipLine(int width, int height, Segment& s) {
    return ClipX(s, 0, true) && ClipX(s, width - 1, false) && ClipY(s, 0, true) &&
           ClipY(s, height - 1, false);
}

std::uint32_t Plot(Surface s, int x, int y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    s.pixels[y * s.width + x] = colour;
    return 1;
}

// Both ends are drawn; one pixel per step along the longer axis, the other axis stepping when
// the error term passes half a pixel.
std::uint32_t Line(Surface s, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    Segment seg{x1, y1, x2, y2};
    if (!ClipLine(s.width, s.height, seg)) return 0;
    if (seg.y1 == seg.y2) return HorizontalSpan(s, seg.y1, seg.x1, seg.x2, colour);
    if (seg.x1 == seg.x2) return VerticalSpan(s, seg.x1, seg.y1, seg.y2, colour);

    int dx = std::abs(seg.x2 - seg.x1), dy = std::abs(seg.y2 - seg.y1);
    int stepX = seg.x2 > seg.x1 ? 1 : -1;
    int stepY = seg.y2 > seg.y1 ? s.width : -s.width;
    std::uint8_t* p = s.pixels + seg.y1 * s.width + seg.x1;
    int major = dx >= dy ? dx : dy, minor = dx >= dy ? dy : dx;
    int majorStep = dx >= dy ? stepX : stepY, minorStep = dx >= dy ? stepY : stepX;
    int error = 2 * minor - major;
    for (int i = 0; i <= major; ++i) {
        *p = colour;
        if (error > 0) {
            p += minorStep;
            error -= 2 * major;
        }
        error += 2 * minor;
        p += majorStep;
    }
    return static_cast<std::uint32_t>(major + 1);
}

std::uint32_t Box(Surface s, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    return Line(s, x1, y1, x2, y1, colour) + Line(s, x2, y1, x2, y2, colour) +
           Line(s, x2, y2, x1, y2, colour) + Line(s, x1, y2, x1, y1, colour);
}

std::uint32_t Circle(Surface s, int xc, int yc, int radius, std::uint8_t colour) {
    std::uint32_t written = 0;
    auto plot8 = [&](int dx, int dy) {
        written += Plot(s, xc + dx, yc + dy, colour) + Plot(s, xc - dx, yc + dy, colour) +
                   Plot(s, xc + dx, yc - dy, colour) + Plot(s, xc - dx, yc - dy, colour) +
                   Plot(s, xc + dy, yc + dx, colour) + Plot(s, xc - dy, yc + dx, colour) +
                   Plot(s, xc + dy, yc - dx, colour) + Plot(s, xc - dy, yc - dx, colour);
    };
    int x = 0, y = radius, d = 1 - radius;
    while (x <= y) {
        plot8(x, y);
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
    return written;
}

}  // namespace tavik::raster
