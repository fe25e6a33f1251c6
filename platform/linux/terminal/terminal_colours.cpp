/*
 * Turns a PC text attribute into a terminal SGR sequence and picks the colour depth from
 * environment strings. Rendition splits the attribute and passes each colour it must name through
 * AppendColour, which translates the PC's colour number for AppendSgrColour to write as
 * parameters. Nothing is kept between calls: text is appended to the caller's string, and every
 * rendition begins with a reset, so it does not depend on the one before.
 */
#include "platform/linux/terminal/terminal_colours.h"

#include <charconv>
#include <string_view>

#include "machine/colour_level.h"

namespace tavik::platform {

using namespace machine;
namespace {

// The PC's colour bits are blue 1, green 2, red 4; the terminal's red 1, green 2, blue 4.
int AnsiIndex(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

void AppendNumber(std::string& out, unsigned v) {
    // Twelve characters hold the ten digits of the largest 32-bit value, so the conversion cannot
    // run out of room.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

void AppendColour(std::string& out, int pc, bool background, ColourDepth depth,
                  const std::array<Rgb6, 256>& palette) {
    out += ';';
    if (depth == ColourDepth::TrueColour) {
        const Rgb6 c = palette[pc];
        const std::uint32_t rgb = std::uint32_t{Level8(c.r)} << 16 | std::uint32_t{Level8(c.g)} << 8 | Level8(c.b);
        return AppendSgrColour(out, depth, rgb, background);
    }
    // Ansi256 lands here too, so text keeps the 16 colours. The bright bit stays while the other
    // three are reordered: PC 12 (bright red) becomes 9.
    AppendSgrColour(out, ColourDepth::Ansi16, static_cast<std::uint32_t>((pc & 8) | AnsiIndex(pc & 7)), background);
}

}  // namespace

void AppendSgrColour(std::string& out, ColourDepth depth, std::uint32_t colour, bool background) {
    switch (depth) {
        case ColourDepth::TrueColour:
            out += background ? "48;2;" : "38;2;";
            AppendNumber(out, colour >> 16 & 0xFF);
            out += ';';
            AppendNumber(out, colour >> 8 & 0xFF);
            out += ';';
            AppendNumber(out, colour & 0xFF);
            break;
        case ColourDepth::Ansi256:
            out += background ? "48;5;" : "38;5;";
            AppendNumber(out, colour);
            break;
        case ColourDepth::Monochrome:  // no colour is asked for then; the 16 if one is
        case ColourDepth::Ansi16:
            // Bright colours start at 90, hence 82 + 8: colour 9 gives 91, or 101 as a background.
            AppendNumber(out, (colour < 8 ? 30 : 82) + (background ? 10 : 0) + colour);
            break;
    }
}

ColourDepth ColourDepthFromEnv(const char* colorterm) {
    // A string_view must not be built from a null pointer, which is what getenv returns for an
    // unset variable.
    const std::string_view v = colorterm ? colorterm : "";
    return v == "truecolor" || v == "24bit" ? ColourDepth::TrueColour : ColourDepth::Ansi16;
}

ColourDepth ColourDepthFromEnv(const char* colorterm, const char* term) {
    if (ColourDepthFromEnv(colorterm) == ColourDepth::TrueColour) return ColourDepth::TrueColour;
    const std::string_view t = term ? term : "";
    return t.find("256color") != std::string_view::npos ? ColourDepth::Ansi256 : ColourDepth::Ansi16;
}

ColourDepth TextColourDepthFromEnv(const char* colorterm, const char* noColor) {
    return noColor && *noColor ? ColourDepth::Monochrome : ColourDepthFromEnv(colorterm);
}

std::string Rendition(std::uint8_t attr, ColourDepth depth, const std::array<Rgb6, 256>& palette) {
    const int foreground = attr & 0x0F;
    // Three bits only, as bit 7 is blink: 0x1E is foreground 14 on background 1, at Ansi16
    // "0;93;44".
    const int background = (attr >> 4) & 0x07;
    std::string out = "\x1b[0";
    if (attr & 0x80) out += ";5";
    if (depth == ColourDepth::Monochrome) {
        if (background != 0) out += ";7";
        if (foreground == background) out += ";8";
        return out + 'm';
    }
    if (background == 0) {
        // Black on the default background would show on a light theme; on the PC it is unseen.
        if (foreground == 0) out += ";8";
        else if (foreground != 7) AppendColour(out, foreground, false, depth, palette);
    } else {
        // Foreground 7 is named here as well, since the terminal's default might not be readable
        // on a colour set explicitly.
        AppendColour(out, foreground, false, depth, palette);
        AppendColour(out, background, true, depth, palette);
    }
    out += 'm';
    return out;
}

}  // namespace tavik::platform
