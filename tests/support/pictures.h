// What a drawing leaves on a graphics screen, taken before the program's end resets the display.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/headless_machine.h"
#include "runtime/screen_services.h"

namespace tavik::testing {

using Point = std::pair<int, int>;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The pixels that are not colour 0.
    std::set<Point> lit() const {
        std::set<Point> points;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y) != 0) points.insert({x, y});
        return points;
    }
};

inline Picture TakePicture(machine::VideoMemory& v) {
    return {v.width, v.height, {v.pixels.begin(), v.pixels.begin() + v.width * v.height}};
}

// Switches to `mode`, runs `body`, and returns the screen as `body` left it.
inline Picture Draw(ScreenMode mode, const std::function<void()>& body) {
    HeadlessMachine machine;
    Picture picture;
    EXPECT_EQ(machine.run([&] {
                  SetScreenMode(mode);
                  body();
                  picture = TakePicture(machine.video());
              }),
              0)
        << machine.output;
    return picture;
}

}  // namespace tavik::testing
