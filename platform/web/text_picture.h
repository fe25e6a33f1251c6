// The text screen as the adapter shows it: 80x25 cells of the 8x16 font, 640x400 pixels, each
// pixel its cell's foreground or background colour number (0..15). Blinking characters take
// two pictures: the screen with them shown, and a layer over it for the other half of the blink
// that holds only the blinking cells, as their background, and is see-through elsewhere.
#pragma once

#include <cstdint>
#include <string>

#include "platform/shared/frame.h"
#include "machine/video_memory.h"

namespace tavik::platform {

using namespace machine;

inline constexpr std::uint8_t kSeeThrough = 16;  // a colour number no text cell has

void DrawTextScreen(const VideoMemory& video, Frame& out);
// False, and `out` left alone, when no cell blinks.
bool DrawBlinkLayer(const VideoMemory& video, Frame& out);
// The 25 lines as text (UTF-8, the code page's characters), blanks at their ends left out.
std::string TextScreenLines(const VideoMemory& video);

}  // namespace tavik::platform
