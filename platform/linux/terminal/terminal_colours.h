// Text attributes as terminal graphic renditions (SGR).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/video_memory.h"

namespace tavik::platform {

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

// The complete rendition of `attr` (blink*128 + background*16 + foreground), starting from the
// terminal's defaults: background 0 is the default background, foreground 7 on it the default
// foreground, so a light-themed terminal keeps its own look. In Monochrome a coloured background
// is reverse video and text in its background's colour stays hidden; blinking is kept.
std::string Rendition(std::uint8_t attr, ColourDepth depth, const std::array<Rgb6, 256>& palette);

}  // namespace tavik::platform
