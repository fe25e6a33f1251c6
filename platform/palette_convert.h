// The indexed picture as the window shows it: every pixel through the palette to 32-bit colour.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video_memory.h"

namespace tavik::platform {

// 0xFFRRGGBB for a 6-bit palette entry.
std::uint32_t ArgbOf(Rgb6 colour);

// The graphics picture in `video` (width x height) into 32-bit ARGB rows `pitchBytes` apart.
void ConvertToArgb(const VideoMemory& video, std::uint32_t* target, int pitchBytes);

}  // namespace tavik::platform
