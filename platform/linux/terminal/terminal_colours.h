// Text attributes as terminal graphic renditions (SGR).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "machine/video_memory.h"

namespace tavik::platform {

using namespace machine;

// What the terminal can show. Text uses the 16 colours below TrueColour, since they are the
// PC's own; only pictures use the 256-colour cube and greys. Monochrome: no colour at all, as
// NO_COLOR asks of text.
enum class ColourDepth : std::uint8_t { Monochrome, Ansi16, Ansi256, TrueColour };

// From COLORTERM: "truecolor" or "24bit" announce 24-bit colour.
ColourDepth ColourDepthFromEnv(const char* colorterm);
// The same, and below that 256 colours when TERM names them ("xterm-256color").
ColourDepth ColourDepthFromEnv(const char* colorterm, const char* term);
// For text: NO_COLOR set and not empty wins over COLORTERM.
ColourDepth TextColourDepthFromEnv(const char* colorterm, const char* noColor);

// One colour of a rendition, without separators: at TrueColour `colour` is 0xRRGGBB
// ("38;2;R;G;B"), at Ansi256 a palette index ("38;5;N"), else one of the 16 in the terminal's
// order, 8 to 15 the bright ones ("3N", "9N"); 48, 4N and 10N for the background.
void AppendSgrColour(std::string& out, ColourDepth depth, std::uint32_t colour, bool background);

// The complete rendition of `attr` (blink*128 + background*16 + foreground), starting from the
// terminal's defaults: background 0 is the default background, foreground 7 on it the default
// foreground, so a light-themed terminal keeps its own look. In Monochrome a coloured background
// is reverse video and text in its background's colour stays hidden; blinking is kept.
std::string Rendition(std::uint8_t attr, ColourDepth depth, const std::array<Rgb6, 256>& palette);

}  // namespace tavik::platform
