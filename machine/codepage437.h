// The PC's character set: what each byte looks like, and which byte a typed character is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavik::machine {

// The Unicode character a display byte shows; 0 is shown as a blank.
char32_t GlyphOf(std::uint8_t byte);
// That glyph as UTF-8, or as one ASCII stand-in when the terminal cannot take UTF-8.
// Never a control character.
std::string GlyphUtf8(std::uint8_t byte);
char GlyphAscii(std::uint8_t byte);

// The byte a typed character gives: printable ASCII and the bytes 128..255 only.
std::optional<std::uint8_t> ByteOfTyped(char32_t ch);

// Splits UTF-8 into characters; a malformed sequence gives U+FFFD. Returns the bytes used:
// an incomplete sequence at the end is left for the next call.
std::size_t DecodeUtf8(std::string_view bytes, std::u32string& out);

}  // namespace tavik::machine
