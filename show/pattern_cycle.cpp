// The screen saver proper: a random palette, then eight phases of random items, for ever.
#include <array>
#include <cstdint>

#include "runtime/screen_services.h"
#include "runtime/system_services.h"
#include "show/driver.h"
#include "show/stages.h"

namespace tavik {
namespace {

// Loop counters, coordinates and colours keep their last values between items and passes.
std::int16_t a, i, j, c, x, y, x1, y1, x2, y2, r, red, green, blue;

struct Point {
    std::int16_t x, y;
};
// One column right of the screen, one row below it, and (1, 0) rather than the corner.
constexpr std::array<Point, 4> kFanPoints{{{640, 0}, {1, 0}, {0, 480}, {640, 480}}};

// Random values from one Rnd each: F(n) is 0..n-1, R(n) is 0..n, K is 1..16.
std::int16_t F(int n) { return FloorToInt(static_cast<double>(Rnd()) * n); }
std::int16_t R(int n) { return RoundToInt(static_cast<double>(Rnd()) * n); }
std::int16_t K() { return RoundToInt(static_cast<double>(Rnd()) * 15 + 1); }

void PaletteShuffle() {
    for (a = 1; a <= 15; ++a) {
        red = R(63);
        green = R(63);
        blue = R(63);
        SetPalette(a, red + 256 * green + 65536 * blue);
    }
}

void DotField() {
    for (i = 1; i <= 10900; ++i) {
        c = F(16);
        SetColor(c);
        x = F(640);
        y = F(480);
        PlotPoint(x, y);
        CheckForKey();
    }
    ClearScreen();
}

// Both y values use 640: what falls below the last row is clipped away.
void RandomLines() {
    for (i = 1; i <= 3000; ++i) {
        c = F(16);
        SetColor(c);
        x1 = F(640);
        y1 = F(640);
        x2 = F(640);
        y2 = F(640);
        DrawLine(x1, y1, x2, y2);
        CheckForKey();
    }
    ClearScreen();
}

void LineFromFanPoint(Point from) {
    c = F(16);
    SetColor(c);
    x = F(640);
    y = F(480);
    DrawLine(from.x, from.y, x, y);
}

void CornerFan(Point from) {
    for (i = 1; i <= 3000; ++i) {
        LineFromFanPoint(from);
        CheckForKey();
    }
    ClearScreen();
}

void FourCornerBurst() {
    for (i = 1; i <= 1000; ++i) {
        for (j = 0; j < 4; ++j) LineFromFanPoint(kFanPoints[j]);
        CheckForKey();
    }
    ClearScreen();
}

// The first corner is rounded and can reach 640 and 480; the second stays on the screen.
void RandomBoxes() {
    for (i = 1; i <= 5000; ++i) {
        x1 = R(640);
        y1 = R(480);
        x2 = F(640);
        y2 = F(480);
        c = K();
        DrawBox(x1, y1, x2, y2, c);
        CheckForKey();
    }
    ClearScreen();
}

// No clear after the circles: the next shuffle recolours them first.
void RandomCircles() {
    for (i = 1; i <= 2000; ++i) {
        x = R(640);
        y = R(480);
        c = K();
        r = R(480);
        DrawCircle(x, y, static_cast<float>(r), c);
        CheckForKey();
    }
}

}  // namespace

void PatternCycle() {
    for (;;) {
        PaletteShuffle();
        ClearScreen();
        DotField();
        RandomLines();
        for (const Point p : kFanPoints) CornerFan(p);
        FourCornerBurst();
        RandomBoxes();
        RandomCircles();
    }
}

}  // namespace tavik
