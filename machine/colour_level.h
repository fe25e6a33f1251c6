// The adapter's colour level: a palette channel is 6 bits, the host's 8.
#pragma once

#include <cstdint>

#include "machine/video_memory.h"

namespace tavik::machine {

// Level c of 0..63 as the nearest of 0..255, round(c * 255 / 63).
constexpr std::uint8_t Level8(std::uint8_t level6) {
    return static_cast<std::uint8_t>((level6 * 255 + 31) / 63);
}

// 0xRRGGBB.
using Rgb24 = std::uint32_t;

// A 6-bit palette entry as the host shows it.
constexpr Rgb24 Rgb24Of(Rgb6 c) {
    return Rgb24{Level8(c.r)} << 16 | Rgb24{Level8(c.g)} << 8 | Level8(c.b);
}

}  // namespace tavik::machine
