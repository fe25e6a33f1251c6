#include "platform/linux/terminal/terminal_colours.h"

#include <string_view>

#include "platform/pc/colour_level.h"

namespace tavik::platform {
namespace {

// The PC's colour bits are blue 1, green 2, red 4; the terminal's red 1, green 2, blue 4.
int AnsiIndex(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

void AppendColour(std::string& out, int pc, bool background, ColourDepth depth,
                  const std::array<Rgb6, 256>& palette) {
    if (depth == ColourDepth::TrueColour) {
        const Rgb6 c = palette[pc];
        out += background ? ";48;2;" : ";38;2;";
        out += std::to_string(Level8(c.r)) + ';' + std::to_string(Level8(c.g)) + ';' +
               std::to_string(Level8(c.b));
        return;
    }
    const int base = (pc & 8) ? (background ? 100 : 90) : (background ? 40 : 30);
    out += ';' + std::to_string(base + AnsiIndex(pc & 7));
}

}  // namespace

ColourDepth ColourDepthFromEnv(const char* colorterm) {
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
        AppendColour(out, foreground, false, depth, palette);
        AppendColour(out, background, true, depth, palette);
    }
    out += 'm';
    return out;
}

}  // namespace tavik::platform
