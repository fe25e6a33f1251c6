// The fonts from their art in machine/fonts/, which the build makes into string literals.
#include "machine/fonts.h"

#include "machine/font_art.h"

namespace tavik::machine::font {
namespace {

constexpr FontTable<8> kFont8x8 = FontFromArt<8>(
#include "font_8x8.art"
);

constexpr FontTable<16> kFont8x16 = FontFromArt<16>(
#include "font_8x16.art"
);

}  // namespace

const Glyph8& Glyph8x8(std::uint8_t code) { return kFont8x8[code]; }
const Glyph16& Glyph8x16(std::uint8_t code) { return kFont8x16[code]; }

}  // namespace tavik::machine::font
