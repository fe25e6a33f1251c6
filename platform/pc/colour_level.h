// The adapter's colour level: a palette channel is 6 bits, the host's 8.
#pragma once

#include <cstdint>

namespace tavik::platform {

// Level c of 0..63 as the nearest of 0..255, round(c * 255 / 63).
constexpr std::uint8_t Level8(std::uint8_t level6) {
    return static_cast<std::uint8_t>((level6 * 255 + 31) / 63);
}

}  // namespace tavik::platform
