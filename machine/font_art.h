// A font from its art as text (machine/fonts/*.txt), read at compile time. Each glyph is a line
// with its byte code ("0x41", then anything: its name), then its rows from the top, 'X' for ink
// and '.' for paper, the leftmost pixel first (bit 7); lines starting with '#', and empty ones
// between glyphs, are comments. A malformed row, or a code drawn twice or not at all, is thrown
// as what is wrong: in the constant that holds a font, it stops the build instead of shifting
// pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavik::machine::font {

template <std::size_t Rows>
using FontTable = std::array<std::array<std::uint8_t, Rows>, 256>;

namespace art {

constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw "a glyph's code is 0x and two hex digits";
}

// The line that starts at `at`, without its end; `at` moves past it.
constexpr std::string_view NextLine(std::string_view text, std::size_t& at) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end < text.size() ? end + 1 : end;
    return line;
}

}  // namespace art

template <std::size_t Rows>
constexpr FontTable<Rows> FontFromArt(std::string_view text) {
    FontTable<Rows> font{};
    std::array<bool, 256> drawn{};
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view line = art::NextLine(text, at);
        if (line.empty() || line[0] == '#') continue;
        if (line.size() < 4 || line[0] != '0' || line[1] != 'x' || (line.size() > 4 && line[4] != ' '))
            throw "a glyph starts with its code, 0x and two hex digits";
        const int code = art::HexDigit(line[2]) * 16 + art::HexDigit(line[3]);
        if (drawn[code]) throw "a code is drawn twice";
        drawn[code] = true;
        for (std::size_t y = 0; y < Rows; ++y) {
            const std::string_view row = art::NextLine(text, at);
            if (row.size() != 8) throw "a glyph row is 8 pixels wide, and a glyph has all its rows";
            for (const char pixel : row) {
                if (pixel != '.' && pixel != 'X') throw "a glyph row holds only '.' and 'X'";
                font[code][y] = static_cast<std::uint8_t>(font[code][y] << 1 | (pixel == 'X'));
            }
        }
    }
    for (const bool done : drawn) {
        if (!done) throw "a code has no glyph";
    }
    return font;
}

}  // namespace tavik::machine::font
