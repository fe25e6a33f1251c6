// The display adapter's memory: what the services write and the back ends show.
#pragma once

#include <array>
#include <cstdint>

#include "machine/damage.h"

namespace tavik::machine {

enum class DisplayMode : std::uint8_t { Text, Graphics320, Graphics640 };

// One palette entry, each channel a 6-bit level 0..63.
struct Rgb6 {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb6, Rgb6) = default;
};

// A text cell: the character byte and its attribute (blink*128 + background*16 + foreground).
struct TextCell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(TextCell, TextCell) = default;
};

// The colours a mode's pixels can take: 256 in Graphics320, 16 otherwise.
constexpr int ColourCount(DisplayMode mode) { return mode == DisplayMode::Graphics320 ? 256 : 16; }

inline constexpr int kMaxWidth = 640;
inline constexpr int kMaxHeight = 480;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

static_assert(Damage::kColumns * Damage::kTileWidth == kMaxWidth &&
              Damage::kRows * Damage::kTileHeight == kMaxHeight);

struct VideoMemory {
    DisplayMode mode = DisplayMode::Text;
    int width = 0;   // pixels; 0 in text mode
    int height = 0;
    int columns = kTextColumns;  // text grid of the current mode
    int rows = kTextRows;
    // Pixel (x, y) is pixels[y * width + x]; only the first width*height bytes are in use.
    std::array<std::uint8_t, kMaxWidth * kMaxHeight> pixels{};
    std::array<Rgb6, 256> palette{};
    // The pixels and palette entries written since the screen last took a picture.
    Damage damage;
    // Text screen of ModeText, row-major with kTextColumns cells a row.
    std::array<TextCell, kTextColumns * kTextRows> cells{};
    // Text cursor, 1-based; the column may stand at columns + 1 (pending wrap).
    int cursorRow = 1;
    int cursorColumn = 1;

    std::uint8_t* row(int y) { return pixels.data() + y * width; }
    TextCell& cell(int row1, int column1) { return cells[(row1 - 1) * kTextColumns + (column1 - 1)]; }
    const TextCell& cell(int row1, int column1) const {
        return cells[(row1 - 1) * kTextColumns + (column1 - 1)];
    }
};

}  // namespace tavik::machine
