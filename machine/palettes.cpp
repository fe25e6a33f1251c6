#include "machine/palettes.h"

namespace tavik::machine::palettes {
namespace {


constexpr std::array<Rgb6, 16> kSixteen{{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

constexpr std::array<std::uint8_t, 16> kGreyLevels{0,  5,  8,  11, 14, 17, 20, 24,
                                                   28, 32, 36, 40, 45, 50, 56, 63};

// One ring of hues walks blue, magenta, red, yellow, green, cyan and back, in four steps
// between each pair, through five channel levels from `levels[0]` (low) to `levels[4]` (high).
// Each entry names the level index of red, green and blue.
constexpr std::array<std::array<std::uint8_t, 3>, 24> kHueRing{{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
}};

// Per intensity (high, medium, low) the level sets of the three saturations.
constexpr std::array<std::array<std::array<std::uint8_t, 5>, 3>, 3> kRingLevels{{
    {{{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}}},
    {{{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}}},
    {{{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}}},
}};

constexpr Palette MakeSixteen() {
    Palette p{};
    for (int i = 0; i < 16; ++i) p[i] = kSixteen[i];
    return p;
}

constexpr Palette MakeTwoFiftySix() {
    Palette p = MakeSixteen();
    for (int i = 0; i < 16; ++i) p[16 + i] = {kGreyLevels[i], kGreyLevels[i], kGreyLevels[i]};
    int n = 32;
    for (const auto& intensity : kRingLevels)
        for (const auto& levels : intensity)
            for (const auto& hue : kHueRing) p[n++] = {levels[hue[0]], levels[hue[1]], levels[hue[2]]};
    // Entries 248..255 stay black.
    return p;
}

constexpr Palette kSixteenPalette = MakeSixteen();
constexpr Palette kTwoFiftySixPalette = MakeTwoFiftySix();

}  // namespace

const Palette& SixteenColours() { return kSixteenPalette; }
const Palette& TwoFiftySixColours() { return kTwoFiftySixPalette; }

const Palette& DefaultPalette(DisplayMode mode) {
    return mode == DisplayMode::Graphics320 ? kTwoFiftySixPalette : kSixteenPalette;
}

}  // namespace tavik::machine::palettes
