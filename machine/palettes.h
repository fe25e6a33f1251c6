// The palettes every mode switch loads.
#pragma once

#include <array>

#include "machine/video_memory.h"

namespace tavik::machine::palettes {

using Palette = std::array<Rgb6, 256>;

// The 16 standard colours (0 black, 1 blue, 4 red, 7 light grey, 8 dark grey, 15 white) first,
// the rest black: ModeText and Mode640.
const Palette& SixteenColours();
// The standard 256-colour palette of Mode320: the 16 colours, a 16-level grey ramp, nine
// rings of 24 hues (three intensities, three saturations each), eight blacks.
const Palette& TwoFiftySixColours();
// The one a switch to `mode` loads.
const Palette& DefaultPalette(DisplayMode mode);

}  // namespace tavik::machine::palettes
