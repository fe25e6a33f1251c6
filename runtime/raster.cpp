#include "runtime/raster.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/raster_reference.h"

// The pixels are those of raster_reference.cpp; this file only gets them faster. Each shape is
// clipped once, up front, and then written with loops that test nothing per pixel.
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

std::uint32_t Row(Surface s, int y, int xa, int xb, std::uint8_t colour) {
    std::memset(s.pixels + static_cast<std::ptrdiff_t>(y) * s.width + xa, colour,
                static_cast<std::size_t>(xb - xa + 1));
    return static_cast<std::uint32_t>(xb - xa + 1);
}

std::uint32_t Column(Surface s, int x, int ya, int yb, std::uint8_t colour) {
    std::uint8_t* p = s.pixels + static_cast<std::ptrdiff_t>(ya) * s.width + x;
    for (int y = ya; y <= yb; ++y, p += s.width) *p = colour;
    return static_cast<std::uint32_t>(yb - ya + 1);
}

// Bresenham's pixels without its branch: with M the major and m the minor length, step i lies
// floor((2*m*i + M - 1) / (2*M)) along the minor axis (the error term's count of steps above
// zero). The quotient is one multiply by the reciprocal of 2*M scaled by 2^40, rounded up; that
// is exact while numerator times rounding error, under 4*M^3, stays below 2^40 (M up to 6,000).
constexpr int kFractionBits = 40;

constexpr std::uint64_t Reciprocal(int major) {
    return ((std::uint64_t{1} << kFractionBits) + 2 * major - 1) / (2 * major);
}

// The reciprocals for every major length a line clipped to the largest screen can have, so no
// line pays a division; longer ones (larger surfaces) take the plain path.
constexpr int kLongestMajor = 639;
constexpr auto kReciprocals = [] {
    std::array<std::uint64_t, kLongestMajor + 1> r{};
    for (int m = 1; m <= kLongestMajor; ++m) r[m] = Reciprocal(m);
    return r;
}();

// With the unit step a constant (level lines along x, upright ones across), the loop keeps only
// the one multiply by the row stride, or none.
template <int majorUnit, int minorUnit>
void Slope(std::uint8_t* p, int major, int minor, std::ptrdiff_t majorStep, std::ptrdiff_t minorStep,
           std::uint8_t colour) {
    if (majorUnit) majorStep = majorUnit;
    if (minorUnit) minorStep = minorUnit;
    const std::uint64_t reciprocal = kReciprocals[major];
    std::uint64_t along = static_cast<std::uint64_t>(major - 1) * reciprocal;
    const std::uint64_t step = static_cast<std::uint64_t>(2 * minor) * reciprocal;
#pragma GCC unroll 4
    for (int i = 0; i <= major; ++i, p += majorStep, along += step)
        p[static_cast<std::ptrdiff_t>(along >> kFractionBits) * minorStep] = colour;
}

void Slope(std::uint8_t* p, int major, int minor, std::ptrdiff_t majorStep, std::ptrdiff_t minorStep,
           std::uint8_t colour) {
    if (minorStep == 1) return Slope<0, 1>(p, major, minor, majorStep, minorStep, colour);
    if (minorStep == -1) return Slope<0, -1>(p, major, minor, majorStep, minorStep, colour);
    if (majorStep == 1) return Slope<1, 0>(p, major, minor, majorStep, minorStep, colour);
    return Slope<-1, 0>(p, major, minor, majorStep, minorStep, colour);
}

// A flat line's pixels in one row, [p, p + length). A run of `width` to twice `width` bytes is
// two overlapping stores of `width` bytes; a line's inner runs all are, `width` being chosen
// from its slope, so only its end runs take the other ways.
template <int width>
void Run(std::uint8_t* p, int length, std::uint64_t colours) {
    if (length >= width && length <= 2 * width) {
        std::memcpy(p, &colours, width);
        std::memcpy(p + length - width, &colours, width);
    } else if (length > 2 * width) {
        for (int i = 0; i + width < length; i += width) std::memcpy(p + i, &colours, width);
        std::memcpy(p + length - width, &colours, width);
    } else {
        for (int i = 0; i < length; ++i) p[i] = static_cast<std::uint8_t>(colours);
    }
}

// Slope's pixels for a line along x with major >= 4 * minor, a row at a time: row k starts at
// the first step whose minor position reaches k, floor((2*M*k - M + 2*m) / (2*m)).
template <int width>
void FlatRuns(std::uint8_t* start, int major, int minor, bool rightwards, std::ptrdiff_t rowStep,
              std::uint8_t colour) {
    const std::uint64_t reciprocal = kReciprocals[minor];
    const std::uint64_t colours = colour * std::uint64_t{0x0101010101010101};
    std::uint64_t along = static_cast<std::uint64_t>(major + 2 * minor) * reciprocal;
    const std::uint64_t step = static_cast<std::uint64_t>(2 * major) * reciprocal;
    std::uint8_t* row = start;
    int begin = 0;
    for (int k = 0; k < minor; ++k, along += step, row += rowStep) {
        const int next = static_cast<int>(along >> kFractionBits);
        Run<width>(rightwards ? row + begin : row - next + 1, next - begin, colours);
        begin = next;
    }
    Run<width>(rightwards ? row + begin : row - major, major + 1 - begin, colours);
}

// The steps of the midpoint circle: at step t the octant point is (t, heights[t]); the number
// of steps.
int MidpointHeights(int radius, std::int16_t* heights) {
    int t = 0, y = radius, d = 1 - radius;
    while (t <= y) {
        heights[t] = static_cast<std::int16_t>(y);
        if (d < 0) {
            d += 2 * t + 3;
        } else {
            d += 2 * (t - y) + 5;
            --y;
        }
        ++t;
    }
    return t;
}

#if defined(__SSE2__)
// The height at step t is also sqrt(r^2 - t^2) rounded to the nearest (r^2 - t^2 being whole,
// the root is never halfway), and in single precision that comes out exact up to this radius:
// checked against the recurrence for every radius up to it (the first that differs is 2072).
// Four steps at a time and no branch, where the recurrence's turns are hard to predict.
constexpr int kLargestRootedRadius = 2047;

// Also writes up to eight heights past the last step (negative beyond the radius).
int RootedHeights(int radius, std::int16_t* heights) {
    const int past = static_cast<int>(static_cast<float>(radius) * 0.7072f) + 2;  // above r / sqrt(2) + 1
    const __m128 rSquared = _mm_set1_ps(static_cast<float>(radius * radius)), half = _mm_set1_ps(0.5f);
    auto rooted = [&](__m128 t) {
        return _mm_cvttps_epi32(_mm_add_ps(_mm_sqrt_ps(_mm_sub_ps(rSquared, _mm_mul_ps(t, t))), half));
    };
    __m128 t = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    const __m128 four = _mm_set1_ps(4.0f), eight = _mm_set1_ps(8.0f);
    for (int i = 0; i < past; i += 8, t = _mm_add_ps(t, eight))
        _mm_storeu_si128(reinterpret_cast<__m128i*>(heights + i),
                         _mm_packs_epi32(rooted(t), rooted(_mm_add_ps(t, four))));
    // The steps end where t first passes the height; heights never grow with t.
    int last = past - 1;
    while (last > heights[last]) --last;
    return last + 1;
}
#endif

int Heights(int radius, std::int16_t* heights) {
#if defined(__SSE2__)
    if (radius <= kLargestRootedRadius) return RootedHeights(radius, heights);
#endif
    return MidpointHeights(radius, heights);
}

struct Steps {
    int first, last;  // [first, last)
};

// Writes the octant's pixels at index centre + t * tStride + heights[t] * hStride.
std::uint32_t Arc(std::uint8_t* pixels, std::ptrdiff_t centre, const std::int16_t* heights, Steps steps,
                  std::ptrdiff_t tStride, std::ptrdiff_t hStride, std::uint8_t colour) {
    if (steps.first >= steps.last) return 0;
    std::uint8_t* p = pixels + (centre + steps.first * tStride);
#pragma GCC unroll 4
    for (int t = steps.first; t < steps.last; ++t, p += tStride) p[heights[t] * hStride] = colour;
    return static_cast<std::uint32_t>(steps.last - steps.first);
}

// The steps at which lo <= heights[t] <= hi; heights never grow with t.
// Most circles are cut on few sides, so the ends are looked at before searching.
Steps HeightRange(const std::int16_t* heights, int steps, int lo, int hi) {
    const std::int16_t* end = heights + steps;
    auto above = [hi](int h) { return h > hi; };
    auto atLeast = [lo](int h) { return h >= lo; };
    return {heights[0] <= hi ? 0 : static_cast<int>(std::partition_point(heights, end, above) - heights),
            end[-1] >= lo ? steps : static_cast<int>(std::partition_point(heights, end, atLeast) - heights)};
}

// The steps at which 0 <= centre + sign * t < size.
Steps StepRange(int centre, int sign, int size, int steps) {
    // sign +1: -centre <= t <= size - 1 - centre; sign -1: centre - size + 1 <= t <= centre.
    const int lo = sign > 0 ? -centre : centre - size + 1;
    const int hi = sign > 0 ? size - 1 - centre : centre;
    return {std::max(lo, 0), std::min(hi + 1, steps)};
}

Steps Both(Steps a, Steps b) { return {std::max(a.first, b.first), std::min(a.last, b.last)}; }

// The tiles a line on the surface can write, a row of tiles at a time. In each row a line's
// pixels lie within half a pixel of the true line across that row's height (Bresenham's error
// and the clipped ends' rounding alike), so the span between its crossings of the row's edges,
// widened by one, holds them.
void MarkLine(machine::Damage& damage, int x1, int y1, int x2, int y2) {
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    if (y1 == y2 || x1 == x2) return damage.mark(left, y1, right, y2);
    const double slope = static_cast<double>(x2 - x1) / (y2 - y1);
    constexpr int h = machine::Damage::kTileHeight;
    for (int top = y1, bottom; top <= y2; top = bottom + 1) {
        bottom = std::min(y2, (top / h + 1) * h - 1);
        double a = x1 + slope * (top - 0.5 - y1), b = x1 + slope * (bottom + 0.5 - y1);
        if (a > b) std::swap(a, b);
        damage.mark(std::max(left, static_cast<int>(std::floor(a)) - 1), top,
                    std::min(right, static_cast<int>(std::ceil(b)) + 1), bottom);
    }
}

// The tiles of a circle's outline, a row of tiles at a time: at a distance d from the centre's
// row its points lie between sqrt(r^2 - (d + 1/2)^2) and sqrt(r^2 - d^2) + 1/2 from the centre's
// column (both octant kinds), here with a pixel to spare on each side.
void MarkCircle(machine::Damage& damage, int width, int height, int xc, int yc, int radius) {
    constexpr int h = machine::Damage::kTileHeight;
    const long long top = std::max<long long>(0, static_cast<long long>(yc) - radius);
    const long long bottom = std::min<long long>(height - 1, static_cast<long long>(yc) + radius);
    const double r2 = static_cast<double>(radius) * radius;
    auto halfWidth = [&](double d) { return d >= radius ? 0.0 : std::sqrt(r2 - d * d); };
    for (long long y0 = top, y1; y0 <= bottom; y0 = y1 + 1) {
        y1 = std::min<long long>(bottom, (y0 / h + 1) * h - 1);
        const long long nearest = yc < y0 ? y0 - yc : yc > y1 ? yc - y1 : 0;
        const long long farthest = std::max(std::llabs(y0 - yc), std::llabs(y1 - yc));
        const double inner = std::floor(halfWidth(static_cast<double>(farthest) + 1.0)) - 1.0;
        const double outer = std::ceil(halfWidth(std::max(0.0, static_cast<double>(nearest) - 1.0))) + 1.0;
        for (int side = -1; side <= 1; side += 2) {
            const double a = xc + side * inner, b = xc + side * outer;
            const double lo = std::max(0.0, std::min(a, b)), hi = std::min(width - 1.0, std::max(a, b));
            if (lo <= hi) damage.mark(static_cast<int>(lo), static_cast<int>(y0), static_cast<int>(hi), static_cast<int>(y1));
        }
    }
}

// Radii whose steps fit the buffer: every radius a 16-bit service argument can give.
constexpr int kMaxRadius = 32767;
constexpr int kMaxSteps = kMaxRadius * 3 / 4 + 2;  // above r / sqrt(2) + 1

}  // namespace

bool ClipLine(int width, int height, Segment& s) {
    return ClipX(s, 0, true) && ClipX(s, width - 1, false) && ClipY(s, 0, true) &&
           ClipY(s, height - 1, false);
}

std::uint32_t Line(Surface s, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    if (!Inside(x1, y1, s.width, s.height) || !Inside(x2, y2, s.width, s.height)) {
        Segment seg{x1, y1, x2, y2};
        if (!ClipLine(s.width, s.height, seg)) return 0;
        x1 = seg.x1, y1 = seg.y1, x2 = seg.x2, y2 = seg.y2;
    }
    if (s.damage) MarkLine(*s.damage, x1, y1, x2, y2);
    if (y1 == y2) return Row(s, y1, std::min(x1, x2), std::max(x1, x2), colour);
    if (x1 == x2) return Column(s, x1, std::min(y1, y2), std::max(y1, y2), colour);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (std::max(dx, dy) > kLongestMajor) return reference::Line(s, x1, y1, x2, y2, colour);
    const std::ptrdiff_t stepX = x2 >= x1 ? 1 : -1, stepY = y2 >= y1 ? s.width : -s.width;
    std::uint8_t* p = s.pixels + static_cast<std::ptrdiff_t>(y1) * s.width + x1;
    if (dx >= 8 * dy)
        FlatRuns<8>(p, dx, dy, x2 >= x1, stepY, colour);
    else if (dx >= 4 * dy)
        FlatRuns<4>(p, dx, dy, x2 >= x1, stepY, colour);
    else if (dx >= dy)
        Slope(p, dx, dy, stepX, stepY, colour);
    else
        Slope(p, dy, dx, stepY, stepX, colour);
    return static_cast<std::uint32_t>(std::max(dx, dy) + 1);
}

// Each edge clipped as a line would be, which for a level or upright edge is its range cut to
// the screen: rows as memset, both columns in one strided loop.
std::uint32_t Box(Surface s, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    const int xa = std::max(std::min(x1, x2), 0), xb = std::min(std::max(x1, x2), s.width - 1);
    const int ya = std::max(std::min(y1, y2), 0), yb = std::min(std::max(y1, y2), s.height - 1);
    std::uint32_t written = 0;
    if (xa <= xb) {
        for (const int y : {y1, y2}) {
            if (y < 0 || y >= s.height) continue;
            written += Row(s, y, xa, xb, colour);
            if (s.damage) s.damage->mark(xa, y, xb, y);
        }
    }
    if (ya > yb) return written;
    const bool left = x1 >= 0 && x1 < s.width, right = x2 >= 0 && x2 < s.width;
    if (!left && !right) return written;
    if (s.damage) {
        if (left) s.damage->mark(x1, ya, x1, yb);
        if (right) s.damage->mark(x2, ya, x2, yb);
    }
    // An edge off the screen writes into the other one, so the loop needs no test.
    const int a = left ? x1 : x2, b = right ? x2 : x1;
    std::uint8_t* p = s.pixels + static_cast<std::ptrdiff_t>(ya) * s.width;
    for (int y = ya; y <= yb; ++y, p += s.width) p[a] = p[b] = colour;
    return written + static_cast<std::uint32_t>((yb - ya + 1) * (left + right));
}

// Each of the eight octants is clipped to the steps at which it is on the surface (its points
// move monotonically in both axes), then written without tests.
std::uint32_t Circle(Surface s, int xc, int yc, int radius, std::uint8_t colour) {
    if (s.damage && radius >= 0) MarkCircle(*s.damage, s.width, s.height, xc, yc, radius);
    if (radius < 0 || radius > kMaxRadius) return reference::Circle(s, xc, yc, radius, colour);
    std::int16_t heights[kMaxSteps];
    const int steps = Heights(radius, heights);
    const std::ptrdiff_t w = s.width, centre = yc * w + xc;
    // Heights that keep a point's column xc +- h, or its row yc +- h, on the surface.
    const Steps rightOfCentre = HeightRange(heights, steps, -xc, s.width - 1 - xc);
    const Steps leftOfCentre = HeightRange(heights, steps, xc - s.width + 1, xc);
    const Steps rightSteps = StepRange(xc, 1, s.width, steps), leftSteps = StepRange(xc, -1, s.width, steps);
    std::uint32_t written = 0;
    for (int sy = -1; sy <= 1; sy += 2) {
        // Level octants at (xc +- t, yc + sy * heights[t]), upright ones at (xc +- heights[t], yc + sy * t).
        // Each is written by itself: pairing the mirrored octants in one loop was slower.
        const std::ptrdiff_t row = sy * w;
        const Steps rows = sy > 0 ? HeightRange(heights, steps, -yc, s.height - 1 - yc)
                                  : HeightRange(heights, steps, yc - s.height + 1, yc);
        written += Arc(s.pixels, centre, heights, Both(rightSteps, rows), 1, row, colour) +
                   Arc(s.pixels, centre, heights, Both(leftSteps, rows), -1, row, colour);
        const Steps upright = StepRange(yc, sy, s.height, steps);
        written += Arc(s.pixels, centre, heights, Both(upright, rightOfCentre), row, 1, colour) +
                   Arc(s.pixels, centre, heights, Both(upright, leftOfCentre), row, -1, colour);
    }
    return written;
}

}  // namespace tavik::raster
