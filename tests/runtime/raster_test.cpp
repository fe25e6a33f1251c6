// Drawing on the graphics screens: clipping, the pixels of lines, boxes and circles, and the
// colours they are drawn in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "tests/support/pictures.h"
#include "runtime/screen_services.h"

namespace tavik {
namespace {

using testing::Draw;
using testing::Picture;
using testing::Point;

constexpr int kWhite = 15;

// Plain ints, so the tests can subtract ends freely. They are narrowed only at the drawing call
// and must fit 16 bits: 40000 would arrive as -25536.
struct Segment {
    int x1, y1, x2, y2;
};

std::set<Point> LineIn(ScreenMode mode, Segment s) {
    return Draw(mode, [&] {
               DrawLine(static_cast<std::int16_t>(s.x1), static_cast<std::int16_t>(s.y1),
                        static_cast<std::int16_t>(s.x2), static_cast<std::int16_t>(s.y2), kWhite);
           })
        .lit();
}

std::set<Point> Line640(Segment s) { return LineIn(Mode640, s); }

struct ClipCase {
    Segment given, drawnAs;
};

class LineClipping : public ::testing::TestWithParam<ClipCase> {};

// Both sides go through DrawLine, so this checks the choice of cut ends: the visible part must be
// the line between the rounded cut points. LinePixels checks which pixels a line lights.
TEST_P(LineClipping, DrawsTheCutSegment) {
    EXPECT_EQ(Line640(GetParam().given), Line640(GetParam().drawnAs));
}

// Cut points round to the nearest pixel. (640, 0)-(0, 479) drops 479/640 = 0.75 of a row per
// column, so at x 639 it is on row 1. In the case cut twice, y at x 0 is -10 + 10 * 60 / 110 =
// -4.55, taken as -5; from there the line reaches y 0 at x 5 * 100 / 55 = 9.09, taken as 9. The
// span from -32768 to 32767 is 65535, more than a signed 16-bit difference can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineClipping,
    ::testing::Values(ClipCase{{640, 0, 0, 479}, {639, 1, 0, 479}},
                      ClipCase{{0, 479, 640, 0}, {0, 479, 639, 1}},
                      ClipCase{{-100, 5, 1000, 5}, {0, 5, 639, 5}},
                      ClipCase{{100, -50, 100, 600}, {100, 0, 100, 479}},
                      // The left edge cuts first, at (0, -5); the top edge then at (9, 0). Top
                      // first would give (8, 0).
                      ClipCase{{-10, -10, 100, 50}, {9, 0, 100, 50}},
                      ClipCase{{-32768, 240, 32767, 240}, {0, 240, 639, 240}},
                      ClipCase{{320, 240, 320, 32767}, {320, 240, 320, 479}}));

// Most of these have both ends past one edge. The last two do not, so no single edge rules them
// out: (-10, 5)-(5, -10) is at y -5 where it meets x 0, and (700, 470)-(600, 500) is at y 488
// where it meets x 639.
TEST(LineClipping, LinesWhollyOffTheScreenDrawNothing) {
    for (const Segment s : {Segment{-5, 0, -1, 479}, Segment{640, 0, 700, 479}, Segment{0, -1, 639, -20},
                            Segment{0, 480, 639, 480}, Segment{-32768, -32768, 32767, -1},
                            // Passes outside the top-left and bottom-right corners.
                            Segment{-10, 5, 5, -10}, Segment{700, 470, 600, 500}}) {
        SCOPED_TRACE(::testing::Message() << s.x1 << ',' << s.y1 << " - " << s.x2 << ',' << s.y2);
        EXPECT_TRUE(Line640(s).empty());
    }
    // Column 320 and row 200 are on the Mode640 screen but just off the 320x200 one, so the limits
    // must follow the mode in force.
    EXPECT_TRUE(LineIn(Mode320, {320, 0, 320, 199}).empty());
    EXPECT_TRUE(LineIn(Mode320, {0, 200, 319, 250}).empty());
}

class LinePixels : public ::testing::TestWithParam<Segment> {};

// Both ends, and exactly one pixel for each step along the longer axis, each a neighbour of
// the one before.
TEST_P(LinePixels, BothEndsAndOnePixelPerStepAlongTheLongerAxis) {
    const Segment s = GetParam();
    const std::set<Point> lit = Line640(s);
    EXPECT_TRUE(lit.contains({s.x1, s.y1}));
    EXPECT_TRUE(lit.contains({s.x2, s.y2}));
    const bool alongX = std::abs(s.x2 - s.x1) >= std::abs(s.y2 - s.y1);
    const int steps = std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1));
    ASSERT_EQ(lit.size(), static_cast<std::size_t>(steps + 1));
    std::vector<Point> ordered(lit.begin(), lit.end());
    // The neighbour check below needs the pixels in order along the longer axis. The set's own
    // order serves for x; a steep line is sorted again by y first.
    if (!alongX)
        std::sort(ordered.begin(), ordered.end(),
                  [](Point a, Point b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
    for (std::size_t k = 1; k < ordered.size(); ++k) {
        const int major = alongX ? ordered[k].first - ordered[k - 1].first : ordered[k].second - ordered[k - 1].second;
        const int minor = alongX ? ordered[k].second - ordered[k - 1].second : ordered[k].first - ordered[k - 1].first;
        // Together with the pixel count above, a step of exactly 1 rules out both gaps and two
        // pixels at one place on the longer axis.
        EXPECT_EQ(major, 1);
        EXPECT_LE(std::abs(minor), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Octants, LinePixels,
                         ::testing::Values(Segment{10, 10, 50, 20}, Segment{50, 20, 10, 10},
                                           Segment{10, 10, 20, 50}, Segment{20, 50, 10, 10},
                                           Segment{10, 50, 50, 40}, Segment{50, 10, 10, 30},
                                           Segment{30, 10, 25, 60}, Segment{0, 0, 639, 479},
                                           Segment{639, 0, 0, 479}, Segment{100, 100, 140, 140},
                                           Segment{5, 5, 5, 5}, Segment{7, 3, 7, 1}));

TEST(Lines, OmittedColourIsTheForeground) {
    const Picture p = Draw(Mode320, [] {
        SetColor(200);
        DrawLine(0, 0, 10, 0);
    });
    EXPECT_EQ(p.at(0, 0), 200);
    EXPECT_EQ(p.at(10, 0), 200);
}

std::set<Point> Box640(Segment s) {
    return Draw(Mode640, [&] {
               DrawBox(static_cast<std::int16_t>(s.x1), static_cast<std::int16_t>(s.y1),
                       static_cast<std::int16_t>(s.x2), static_cast<std::int16_t>(s.y2), kWhite);
           })
        .lit();
}

// The outline of (x1..x2) x (y1..y2) on the screen, from corners inside it.
std::set<Point> Outline(int x1, int y1, int x2, int y2) {
    std::set<Point> points;
    // Corners are inserted twice and the set keeps one. The loops need x1 <= x2 and y1 <= y2, or
    // an edge comes out empty.
    for (int x = x1; x <= x2; ++x) points.insert({x, y1}), points.insert({x, y2});
    for (int y = y1; y <= y2; ++y) points.insert({x1, y}), points.insert({x2, y});
    return points;
}

TEST(Boxes, CornersInAnyOrderGiveTheSameOutline) {
    const std::set<Point> expected = Outline(100, 50, 300, 200);
    for (const Segment s : {Segment{100, 50, 300, 200}, Segment{300, 200, 100, 50}, Segment{100, 200, 300, 50},
                            Segment{300, 50, 100, 200}}) {
        SCOPED_TRACE(::testing::Message() << s.x1 << ',' << s.y1 << " - " << s.x2 << ',' << s.y2);
        EXPECT_EQ(Box640(s), expected);
    }
}

// Column 640 is off the screen, so the right edge is dropped, not moved to 639: column 639 is lit
// only where rows 50 and 200 cross it.
TEST(Boxes, ACornerAtX640LeavesOutTheRightEdge) {
    std::set<Point> expected;
    for (int x = 100; x <= 639; ++x) expected.insert({x, 50}), expected.insert({x, 200});
    for (int y = 50; y <= 200; ++y) expected.insert({100, y});
    EXPECT_EQ(Box640({100, 50, 640, 200}), expected);
    // With the other corner at y = 480 as well, the bottom edge goes too.
    std::set<Point> twoEdges;
    for (int x = 100; x <= 639; ++x) twoEdges.insert({x, 50});
    for (int y = 50; y <= 479; ++y) twoEdges.insert({100, y});
    EXPECT_EQ(Box640({640, 480, 100, 50}), twoEdges);
}

// The left edge at -10 and the top edge at -5 vanish; the other two are cut at 0 and still meet at
// (50, 10).
TEST(Boxes, EdgesWhollyOffTheScreenAreMissing) {
    std::set<Point> expected;
    for (int x = 0; x <= 50; ++x) expected.insert({x, 10});
    for (int y = 0; y <= 10; ++y) expected.insert({50, y});
    EXPECT_EQ(Box640({-10, 10, 50, -5}), expected);
}

TEST(Boxes, EqualCornersDrawOnePixelAndEqualColumnsALine) {
    EXPECT_EQ(Box640({5, 5, 5, 5}), (std::set<Point>{{5, 5}}));
    EXPECT_EQ(Box640({7, 1, 7, 4}), (std::set<Point>{{7, 1}, {7, 2}, {7, 3}, {7, 4}}));
}

std::set<Point> Circle640(int xc, int yc, float radius) {
    return Draw(Mode640, [&] {
               DrawCircle(static_cast<std::int16_t>(xc), static_cast<std::int16_t>(yc), radius, kWhite);
           })
        .lit();
}

// The circle's pixels relative to its centre.
std::set<Point> Relative(const std::set<Point>& points, int xc, int yc) {
    std::set<Point> out;
    for (auto [x, y] : points) out.insert({x - xc, y - yc});
    return out;
}

// A half rounds to the even number: 0.5 gives 0 here, and 1.5 gives 2 in the next test. Rounding
// halves up would turn 0.5 into a radius of 1.
TEST(Circles, RadiusRoundedToZeroDrawsTheCentreAlone) {
    for (float r : {0.0f, 0.4f, 0.5f}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Circle640(100, 200, r), (std::set<Point>{{100, 200}}));
    }
}

TEST(Circles, SmallRadiiGiveTheMidpointPixels) {
    EXPECT_EQ(Relative(Circle640(50, 50, 1), 50, 50), (std::set<Point>{{0, 1}, {0, -1}, {1, 0}, {-1, 0}}));
    EXPECT_EQ(Relative(Circle640(50, 50, 1.5f), 50, 50),
              (std::set<Point>{{0, 2}, {0, -2}, {2, 0}, {-2, 0}, {1, 2}, {-1, 2}, {1, -2}, {-1, -2},
                               {2, 1}, {-2, 1}, {2, -1}, {-2, -1}}));
}

class CircleShape : public ::testing::TestWithParam<int> {};

// Symmetric in both axes and the diagonal, every pixel near the radius, and closed: every
// pixel has two neighbours on the circle.
TEST_P(CircleShape, IsEightWaySymmetricNearTheRadiusAndClosed) {
    const int r = GetParam();
    // Radius 239 around (320, 240) spans rows 1 to 479, so even the largest case is unclipped, as
    // the symmetry checks need.
    const std::set<Point> circle = Relative(Circle640(320, 240, static_cast<float>(r)), 320, 240);
    ASSERT_FALSE(circle.empty());
    for (auto [x, y] : circle) {
        SCOPED_TRACE(::testing::Message() << x << ',' << y);
        EXPECT_TRUE(circle.contains({-x, y}));
        EXPECT_TRUE(circle.contains({x, -y}));
        EXPECT_TRUE(circle.contains({y, x}));
        // For radius 2, pixel (1, 2) lies at distance 2.24, which is 0.24 off.
        EXPECT_LT(std::fabs(std::hypot(x, y) - r), 0.75);
        // The pixel itself is left out by `dx || dy`. An open end of the curve would have only one
        // neighbour.
        int neighbours = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) neighbours += (dx || dy) && circle.contains({x + dx, y + dy});
        EXPECT_GE(neighbours, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Radii, CircleShape, ::testing::Values(2, 3, 10, 37, 100, 239));

struct OffCentre {
    int xc, yc;
};

class CircleOffScreen : public ::testing::TestWithParam<OffCentre> {};

// Each off-screen pixel is skipped alone: what shows is the visible part of the whole circle,
// and nothing carries over into another row.
TEST_P(CircleOffScreen, ShowsItsVisibleArc) {
    const auto [xc, yc] = GetParam();
    std::set<Point> expected;
    // Radius 50 around (320, 240) fits the screen, so it supplies the whole circle, which is then
    // moved to the new centre and cut at the edges.
    for (auto [x, y] : Relative(Circle640(320, 240, 50), 320, 240))
        if (xc + x >= 0 && xc + x < 640 && yc + y >= 0 && yc + y < 480) expected.insert({xc + x, yc + y});
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Circle640(xc, yc, 50), expected);
}

// At (-30, -30) the screen corner is 42.4 from the centre, inside the radius of 50, so a short arc
// still shows there.
INSTANTIATE_TEST_SUITE_P(Centres, CircleOffScreen,
                         ::testing::Values(OffCentre{-10, 100}, OffCentre{320, -30}, OffCentre{650, 470},
                                           OffCentre{-30, -30}, OffCentre{639, 240}, OffCentre{0, 479}));

struct ColourCase {
    ScreenMode mode;
    int given, drawn;
};

class DrawingColour : public ::testing::TestWithParam<ColourCase> {};

// In Mode640 an explicit colour above 15 is capped by the drawing calls, whereas SetColor refuses
// it. The probes lie on the outlines: (60, 50) is the circle's centre plus its radius in x.
TEST_P(DrawingColour, ColoursAbove15DrawAs15InMode640Only) {
    const auto [mode, given, drawn] = GetParam();
    const Picture box = Draw(mode, [&] { DrawBox(10, 10, 20, 20, given); });
    EXPECT_EQ(box.at(10, 10), drawn);
    EXPECT_EQ(box.at(20, 15), drawn);
    const Picture circle = Draw(mode, [&] { DrawCircle(50, 50, 10, given); });
    EXPECT_EQ(circle.at(60, 50), drawn);
    EXPECT_EQ(circle.at(50, 40), drawn);
    const Picture line = Draw(mode, [&] { DrawLine(0, 0, 5, 5, given); });
    EXPECT_EQ(line.at(3, 3), drawn);
}

// 16 tells capping from masking: its low four bits are 0, while 255 gives 15 either way.
INSTANTIATE_TEST_SUITE_P(Cases, DrawingColour,
                         ::testing::Values(ColourCase{Mode640, 16, 15}, ColourCase{Mode640, 255, 15},
                                           ColourCase{Mode640, 9, 9}, ColourCase{Mode320, 16, 16},
                                           ColourCase{Mode320, 255, 255}));

// In a buffer of 320-pixel rows (320, 0) has the same offset as (0, 1), so a limit on the offset
// alone would let it through; x and y each need their own check. (320, 199) would fall one past
// the last pixel, (319, 199).
TEST(Points, OffTheScreenDrawNothingAndNothingWraps) {
    const Picture p = Draw(Mode320, [] {
        SetColor(7);
        for (auto [x, y] : {Point{-1, 0}, Point{320, 0}, Point{0, -1}, Point{0, 200}, Point{320, 199}})
            PlotPoint(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        PlotPoint(319, 199);
    });
    EXPECT_EQ(p.lit(), (std::set<Point>{{319, 199}}));
    EXPECT_EQ(p.at(319, 199), 7);
}

}  // namespace
}  // namespace tavik
