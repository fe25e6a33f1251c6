// The damage the screen services mark as they draw: every pixel a call changes lies in a tile it
// marks (lines, boxes and circles of every shape, on and off the screen, dots, text and its
// scrolling), a new palette entry, a clear and a mode switch mark every tile, and a shape marks
// few tiles more than it touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/headless_machine.h"
#include "runtime/screen_services.h"

namespace tavik {
namespace {

using machine::Damage;

struct Call {
    std::string what;
    std::function<void()> draw;
};

// Runs each call on a screen of mode `mode` filled with colour 1 (never drawn here), and checks
// that every pixel it changed is in its damage. The tiles marked, call by call.
std::vector<int> CheckCalls(ScreenMode mode, const std::vector<Call>& calls) {
    testing::HeadlessMachine machine;
    std::vector<int> marked;
    machine.run([&] {
        SetScreenMode(mode);
        auto& v = machine.video();
        for (const Call& call : calls) {
            std::fill_n(v.pixels.begin(), v.width * v.height, std::uint8_t{1});
            v.damage.clear();
            call.draw();
            int missed = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x)
                    if (v.pixels[y * v.width + x] != 1 && !v.damage.covers(x, y) && missed++ == 0) firstX = x, firstY = y;
            EXPECT_EQ(missed, 0) << call.what << ": first at " << firstX << "," << firstY;
            marked.push_back(v.damage.tiles());
        }
    });
    return marked;
}

std::int16_t I16(int v) { return static_cast<std::int16_t>(v); }

Call LineCall(int x1, int y1, int x2, int y2) {
    return {"line " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                std::to_string(y2),
            [=] { DrawLine(I16(x1), I16(y1), I16(x2), I16(y2), 15); }};
}
Call BoxCall(int x1, int y1, int x2, int y2) {
    return {"box " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                std::to_string(y2),
            [=] { DrawBox(I16(x1), I16(y1), I16(x2), I16(y2), 14); }};
}
Call CircleCall(int x, int y, float r) {
    return {"circle " + std::to_string(x) + "," + std::to_string(y) + " r " + std::to_string(r),
            [=] { DrawCircle(I16(x), I16(y), r, 13); }};
}

TEST(Damage, EveryChangedPixelIsInAMarkedTile) {
    for (const ScreenMode mode : {Mode640, Mode320}) {
        const int w = mode == Mode640 ? 640 : 320, h = mode == Mode640 ? 480 : 200;
        std::vector<Call> calls{
            LineCall(0, 0, w - 1, h - 1), LineCall(w - 1, 0, 0, h - 1), LineCall(5, 7, 5, 7),
            LineCall(3, 100, 600, 101), LineCall(100, 3, 101, 190), LineCall(-300, -200, w + 300, h + 250),
            LineCall(-32768, 5, 32767, 6), LineCall(10, -32768, 12, 32767), LineCall(640, 0, 17, 479),
            BoxCall(-5, -5, w + 5, h + 5), BoxCall(10, 10, 10, 10), BoxCall(w - 1, 3, -20, 9), BoxCall(30, -9, 60, 400),
            CircleCall(w / 2, h / 2, 0.0f), CircleCall(w / 2, h / 2, 1.0f), CircleCall(w / 2, h / 2, 2.0f),
            CircleCall(0, 0, 300.0f), CircleCall(w, h, 479.0f), CircleCall(-50, h / 2, 60.0f),
            CircleCall(w / 2, h / 2, 30000.0f), CircleCall(w / 2, -1000, 1100.0f), CircleCall(100, 100, 2500.0f),
            {"dots", [] {
                 for (int i = 0; i < 50; ++i) PlotPoint(I16(i * 13 - 30), I16(i * 7 - 20));
             }},
            {"text", [] {
                 LocateCursor(3, 5);
                 PrintText("damage", LineEnd::Stay);
             }},
            {"text scrolled", [] {
                 LocateCursor(2, 1);
                 for (int i = 0; i < 40; ++i) PrintText("line", LineEnd::Break);
             }},
        };
        std::mt19937 random(26);
        auto any = [&](int lo, int hi) { return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1)); };
        for (int i = 0; i < 400; ++i) {
            calls.push_back(LineCall(any(-100, w + 100), any(-100, h + 100), any(-100, w + 100), any(-100, h + 100)));
            calls.push_back(BoxCall(any(-50, w + 50), any(-50, h + 50), any(-50, w + 50), any(-50, h + 50)));
            calls.push_back(CircleCall(any(-100, w + 100), any(-100, h + 100), static_cast<float>(any(0, 700))));
        }
        SCOPED_TRACE(w);
        CheckCalls(mode, calls);
    }
}

// A shape's damage hugs it: a tile or two a row of tiles for a line, the ring's tiles for a circle.
TEST(Damage, MarksLittleMoreThanAShapeTouches) {
    constexpr int w = Damage::kTileWidth, h = Damage::kTileHeight;
    const std::vector<int> marked = CheckCalls(
        Mode640, {LineCall(0, 0, 639, 479), LineCall(0, 240, 639, 240), LineCall(320, 0, 320, 479),
                  BoxCall(100, 100, 500, 400), CircleCall(320, 240, 200.0f), CircleCall(320, 240, 0.0f)});
    EXPECT_LE(marked[0], 2 * Damage::kColumns + Damage::kRows);  // crosses every column and row of tiles
    EXPECT_EQ(marked[1], Damage::kColumns);
    EXPECT_EQ(marked[2], Damage::kRows);
    EXPECT_LE(marked[3], 2 * (500 / w - 100 / w + 1) + 2 * (400 / h - 100 / h + 1));
    // A ring of radius 200 crosses about 800 / w columns and 800 / h rows of tiles.
    EXPECT_LE(marked[4], (800 / w + 800 / h) * 7 / 4);
    EXPECT_LE(marked[5], 2);  // a dot, and the pixel to spare
}

TEST(Damage, PaletteClearAndModeSwitchMarkEverything) {
    testing::HeadlessMachine machine;
    machine.run([&] {
        auto& damage = machine.video().damage;
        SetScreenMode(Mode640);
        EXPECT_TRUE(damage.all());
        damage.clear();
        SetPalette(3, 0x010203);
        EXPECT_TRUE(damage.all());
        damage.clear();
        SetPalette(3, -1);  // changes nothing
        EXPECT_TRUE(damage.empty());
        ClearScreen();
        EXPECT_TRUE(damage.all());
        damage.clear();
        SetScreenMode(Mode320);
        EXPECT_TRUE(damage.all());
    });
}

}  // namespace
}  // namespace tavik
