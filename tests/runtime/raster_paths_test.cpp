// The fast drawing and the plain rules write the same pixels and report the same counts:
// for the hard cases one by one, and for many random shapes around and across the screen.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/raster.h"
#include "runtime/raster_reference.h"

namespace tavik::raster {
namespace {

enum class Shape { Point, Line, Box, Circle };

struct Case {
    Shape shape;
    int a = 0, b = 0, c = 0, d = 0;  // x1 y1 x2 y2, or x y radius for a circle
};

std::string Describe(const Case& k) {
    static const char* names[] = {"point", "line", "box", "circle"};
    return std::string(names[static_cast<int>(k.shape)]) + " " + std::to_string(k.a) + " " +
           std::to_string(k.b) + " " + std::to_string(k.c) + " " + std::to_string(k.d);
}

std::uint32_t DrawFast(Surface s, const Case& k, std::uint8_t colour) {
    switch (k.shape) {
        case Shape::Point: return Plot(s, k.a, k.b, colour);
        case Shape::Line: return Line(s, k.a, k.b, k.c, k.d, colour);
        case Shape::Box: return Box(s, k.a, k.b, k.c, k.d, colour);
        case Shape::Circle: return Circle(s, k.a, k.b, k.c, colour);
    }
    return 0;
}

std::uint32_t DrawReference(Surface s, const Case& k, std::uint8_t colour) {
    switch (k.shape) {
        case Shape::Point: return reference::Plot(s, k.a, k.b, colour);
        case Shape::Line: return reference::Line(s, k.a, k.b, k.c, k.d, colour);
        case Shape::Box: return reference::Box(s, k.a, k.b, k.c, k.d, colour);
        case Shape::Circle: return reference::Circle(s, k.a, k.b, k.c, colour);
    }
    return 0;
}

// Two screens of one size, drawn on one by each path; a guard band around each catches a
// write outside the surface.
class TwoScreens {
public:
    TwoScreens(int width, int height)
        : width_(width), height_(height), fast_(Size(), 0), plain_(Size(), 0) {}

    void draw(const Case& k, std::uint8_t colour) {
        const std::uint32_t a = DrawFast(surface(fast_), k, colour);
        const std::uint32_t b = DrawReference(surface(plain_), k, colour);
        EXPECT_EQ(a, b) << Describe(k) << " on " << width_ << "x" << height_;
    }
    void expectSame(const std::string& what) {
        ASSERT_EQ(fast_.size(), plain_.size());
        for (std::size_t i = 0; i < fast_.size(); ++i)
            if (fast_[i] != plain_[i]) {
                const long at = static_cast<long>(i) - kGuard;
                FAIL() << what << ": first difference at x " << at % width_ << " y " << at / width_
                       << " (" << width_ << "x" << height_ << "): fast " << int{fast_[i]}
                       << ", reference " << int{plain_[i]};
            }
    }
    void clear() { std::fill(fast_.begin(), fast_.end(), 0), std::fill(plain_.begin(), plain_.end(), 0); }

private:
    static constexpr int kGuard = 4096;
    std::size_t Size() const { return static_cast<std::size_t>(width_ * height_ + 2 * kGuard); }
    Surface surface(std::vector<std::uint8_t>& v) { return {v.data() + kGuard, width_, height_}; }

    int width_, height_;
    std::vector<std::uint8_t> fast_, plain_;
};

const std::vector<Case> kHardCases = {
    // Points on and just off each edge.
    {Shape::Point, 0, 0}, {Shape::Point, 639, 479}, {Shape::Point, -1, 0}, {Shape::Point, 640, 0},
    {Shape::Point, 0, 480}, {Shape::Point, 319, 199}, {Shape::Point, 320, 199},
    // The fan points to the far corners, both ways round.
    {Shape::Line, 640, 0, 0, 479}, {Shape::Line, 0, 479, 640, 0}, {Shape::Line, 1, 0, 639, 479},
    {Shape::Line, 0, 480, 639, 0}, {Shape::Line, 640, 480, 0, 0}, {Shape::Line, 640, 480, 639, 479},
    // Level and upright lines on, beyond and across the edges; a single pixel.
    {Shape::Line, -5, 0, 700, 0}, {Shape::Line, 0, 479, 639, 479}, {Shape::Line, 0, 480, 639, 480},
    {Shape::Line, 639, -3, 639, 900}, {Shape::Line, 640, 0, 640, 479}, {Shape::Line, 7, 9, 7, 9},
    // Exact diagonals, and slopes whose error term lands on zero (Bresenham's ties).
    {Shape::Line, 0, 0, 479, 479}, {Shape::Line, 479, 0, 0, 479}, {Shape::Line, 0, 0, 4, 2},
    {Shape::Line, 4, 2, 0, 0}, {Shape::Line, 10, 10, 12, 16}, {Shape::Line, 12, 16, 10, 10},
    {Shape::Line, 100, 100, 101, 300}, {Shape::Line, 100, 100, 300, 101},
    // Both ends below the last row; cut at two edges; the whole 16-bit range.
    {Shape::Line, 5, 500, 600, 639}, {Shape::Line, -100, 300, 300, -100},
    {Shape::Line, 700, 200, 200, 700}, {Shape::Line, -32768, -32768, 32767, 32767},
    {Shape::Line, -32768, 32767, 32767, -32768}, {Shape::Line, -32768, 0, 32767, 1},
    {Shape::Line, 320, -32768, 321, 32767},
    // Boxes: corners equal, a line each way, corners at 640 and 480, around the whole screen.
    {Shape::Box, 5, 5, 5, 5}, {Shape::Box, 3, 9, 60, 9}, {Shape::Box, 30, 2, 30, 90},
    {Shape::Box, 640, 480, 10, 10}, {Shape::Box, 640, 20, 600, 30}, {Shape::Box, 639, 479, 0, 0},
    {Shape::Box, -10, -10, 700, 500}, {Shape::Box, -10, 10, 700, 20}, {Shape::Box, 50, -1, 60, 480},
    {Shape::Box, 640, 480, 640, 480},
    // Circles: radius 0 on and off the screen, centres on the far edges, beyond every edge,
    // larger than the screen, and the largest radius.
    {Shape::Circle, 0, 0, 0}, {Shape::Circle, 639, 479, 0}, {Shape::Circle, 640, 480, 0},
    {Shape::Circle, 640, 240, 100}, {Shape::Circle, 320, 480, 479}, {Shape::Circle, 640, 480, 480},
    {Shape::Circle, -50, 200, 60}, {Shape::Circle, 300, -50, 60}, {Shape::Circle, 320, 240, 1},
    {Shape::Circle, 320, 240, 2}, {Shape::Circle, 320, 240, 239}, {Shape::Circle, 320, 240, 400},
    {Shape::Circle, 320, 240, 800}, {Shape::Circle, 2000, 2000, 2500}, {Shape::Circle, 320, 240, 32767},
    {Shape::Circle, -32768, -32768, 32767}, {Shape::Circle, 5, 5, -1},
};

TEST(RasterPaths, HardCasesWriteThePixelsAndCountsOfTheRules) {
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{320, 200}}) {
        TwoScreens screens(width, height);
        for (const Case& k : kHardCases) {
            screens.draw(k, 9);
            screens.expectSame(Describe(k));
            screens.clear();
        }
    }
}

// Shapes ending anywhere from well left of and above the screen to well beyond it, piled on one
// another in changing colours.
TEST(RasterPaths, RandomShapesAroundTheScreenWriteThePixelsOfTheRules) {
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> x(-700, 1400), y(-500, 1000), radius(0, 700), colour(0, 15);
    std::uniform_int_distribution<int> shape(1, 3);
    TwoScreens screens(640, 480);
    for (int batch = 0; batch < 40; ++batch) {
        for (int i = 0; i < 500; ++i) {
            const auto s = static_cast<Shape>(shape(rng));
            Case k = s == Shape::Circle ? Case{s, x(rng), y(rng), radius(rng), 0}
                                        : Case{s, x(rng), y(rng), x(rng), y(rng)};
            screens.draw(k, static_cast<std::uint8_t>(colour(rng)));
        }
        screens.expectSame("batch " + std::to_string(batch));
    }
}

}  // namespace
}  // namespace tavik::raster
