// The colours a terminal without 24-bit colour can show, and the nearest of them to a colour.
#pragma once

#include <cstdint>

#include "machine/colour_level.h"

namespace tavik::platform {

using namespace machine;

// The nearest entry of the 256-colour palette's fixed part: the 6x6x6 cube (16..231, levels
// 0, 95, 135, 175, 215, 255) or the grey ramp (232..255, 8 + 10k). Entries 0..15 are left out:
// each terminal has its own.
int Nearest256(Rgb24 colour);

// The nearest of the 16 colours, in the terminal's order (0 black, 1 red, 2 green, 4 blue,
// 8..15 the bright ones), as xterm shows them by default.
int Nearest16(Rgb24 colour);

}  // namespace tavik::platform
