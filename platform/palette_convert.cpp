/*
 * Turns palette indices into 32-bit pixels: the whole palette is converted once per picture, so
 * each pixel costs only a table lookup.
 */
#include "platform/palette_convert.h"

#include <cstddef>

#include "platform/pc/colour_level.h"

namespace tavik::platform {

// Alpha is always full. For example {42, 21, 0} becomes levels 170, 85, 0 and so 0xFFAA5500.
std::uint32_t ArgbOf(Rgb6 colour) {
    return 0xFF000000u | std::uint32_t{Level8(colour.r)} << 16 | std::uint32_t{Level8(colour.g)} << 8 |
           Level8(colour.b);
}

void ConvertToArgb(const VideoMemory& video, std::uint32_t* target, int pitchBytes) {
    std::array<std::uint32_t, 256> colours;
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = ArgbOf(video.palette[i]);
    // Locals, since the 32-bit stores could otherwise alias the sizes and force a reload each pixel.
    const int width = video.width, height = video.height;
    const std::uint8_t* source = video.pixels.data();
    // Rows advance in bytes because the target's pitch may exceed width * 4; the source rows are
    // packed.
    auto* row = reinterpret_cast<std::uint8_t*>(target);
    for (int y = 0; y < height; ++y, row += pitchBytes, source += width) {
        auto* out = reinterpret_cast<std::uint32_t*>(row);
        for (int x = 0; x < width; ++x) out[x] = colours[source[x]];
    }
}

}  // namespace tavik::platform
