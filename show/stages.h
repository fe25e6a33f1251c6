// The three stages of the show and the delay the intro paces itself with.
#pragma once

#include <cstdint>

namespace tavik {

// 320x200: the red bars, the welcome fade, and a line of invisible input ended by Enter.
void IntroStage();
// 640x480: palette shuffle and the eight drawing phases, for ever; left only by CheckForKey.
[[noreturn]] void PatternCycle();
// Text mode: the closing message; the cursor left at row 20 for the command line.
void FarewellStage();

// Busy-waits about `milliseconds` ms; the first call calibrates against the timer tick instead.
void TickDelay(const std::int16_t& milliseconds);

}  // namespace tavik
