// The adapter's character generator: the 8x8 font of the 320x200 mode and the 8x16 font of the
// 640x480 mode and the text screen.
#pragma once
#include <array>
#include <cstdint>
namespace tavik::machine::font {
// Glyph rows from top to bottom; bit 7 is the leftmost pixel.
using Glyph8 = std::array<std::uint8_t, 8>;
using Glyph16 = std::array<std::uint8_t, 16>;
const Glyph8& Glyph8x8(std::uint8_t code);
const Glyph16& Glyph8x16(std::uint8_t code);
}
