#include "platform/palette_convert.h"

#include <cstddef>

namespace tavik::platform {

std::uint32_t ArgbOf(Rgb6 colour) {
    auto level = [](std::uint8_t v) { return static_cast<std::uint32_t>((v * 255 + 31) / 63); };
    return 0xFF000000u | level(colour.r) << 16 | level(colour.g) << 8 | level(colour.b);
}

void ConvertToArgb(const VideoMemory& video, std::uint32_t* target, int pitchBytes) {
    std::array<std::uint32_t, 256> colours;
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = ArgbOf(video.palette[i]);
    // Locals, since the 32-bit stores could otherwise alias the sizes and force a reload each pixel.
    const int width = video.width, height = video.height;
    const std::uint8_t* source = video.pixels.data();
    auto* row = reinterpret_cast<std::uint8_t*>(target);
    for (int y = 0; y < height; ++y, row += pitchBytes, source += width) {
        auto* out = reinterpret_cast<std::uint32_t*>(row);
        for (int x = 0; x < width; ++x) out[x] = colours[source[x]];
    }
}

}  // namespace tavik::platform
