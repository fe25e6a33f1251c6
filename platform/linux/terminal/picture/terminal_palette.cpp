/*
 * Maps a 24-bit colour to the index of a fixed terminal colour by least squared distance over red,
 * green and blue. One search tries a whole table of 16; the other weighs one cube candidate
 * against one grey.
 */
#include "platform/linux/terminal/picture/terminal_palette.h"

#include <array>
#include <cstdlib>

namespace tavik::platform {

using namespace machine;
namespace {

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

constexpr std::array<Rgb24, 16> kXterm16{
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

int Red(Rgb24 c) { return c >> 16 & 0xFF; }
int Green(Rgb24 c) { return c >> 8 & 0xFF; }
int Blue(Rgb24 c) { return c & 0xFF; }

// Left squared, as only the order matters; the largest, 3 * 255 * 255 = 195075, fits an int.
int Distance(Rgb24 a, Rgb24 b) {
    const int r = Red(a) - Red(b), g = Green(a) - Green(b), bl = Blue(a) - Blue(b);
    return r * r + g * g + bl * bl;
}

// A tie keeps the lower level: 115 is 20 from both 95 and 135 and gives 1.
int NearestLevel(int v) {
    int best = 0;
    for (int k = 1; k < 6; ++k)
        if (std::abs(kCubeLevels[k] - v) < std::abs(kCubeLevels[best] - v)) best = k;
    return best;
}

Rgb24 Grey(int level) { return static_cast<Rgb24>(level << 16 | level << 8 | level); }

}  // namespace

int Nearest256(Rgb24 colour) {
    // The cube's channels are independent, so its nearest entry is the nearest level of each.
    const int r = NearestLevel(Red(colour)), g = NearestLevel(Green(colour)), b = NearestLevel(Blue(colour));
    const Rgb24 cube = static_cast<Rgb24>(kCubeLevels[r] << 16 | kCubeLevels[g] << 8 | kCubeLevels[b]);
    const int mean = (Red(colour) + Green(colour) + Blue(colour)) / 3;
    // Rounds to the nearest grey, halves up: mean 12 gives step 0, 13 gives 1. Unbounded, a mean
    // of 243 would give 24, past index 255.
    const int step = mean < 8 ? 0 : mean > 238 ? 23 : (mean - 8 + 5) / 10;
    const int cubeIndex = 16 + 36 * r + 6 * g + b;
    // The cube wins a tie. 0x808080 is 7 a channel from level 135 but exactly grey step 12, so it
    // gives 244.
    return Distance(colour, Grey(8 + 10 * step)) < Distance(colour, cube) ? 232 + step : cubeIndex;
}

int Nearest16(Rgb24 colour) {
    int best = 0;
    for (int k = 1; k < 16; ++k)
        if (Distance(colour, kXterm16[k]) < Distance(colour, kXterm16[best])) best = k;
    return best;
}

}  // namespace tavik::platform
