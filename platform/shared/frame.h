// One picture as the show's thread hands it to a screen: the framebuffer and its palette.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/video_memory.h"

namespace tavik::platform {

struct Frame {
    int width = 0, height = 0;
    std::array<std::uint8_t, kMaxWidth * kMaxHeight> pixels{};
    std::array<Rgb6, 256> palette{};

    void copyFrom(const VideoMemory& video) {
        width = video.width;
        height = video.height;
        std::memcpy(pixels.data(), video.pixels.data(), static_cast<std::size_t>(width) * height);
        palette = video.palette;
    }
    const std::uint8_t* row(int y) const { return pixels.data() + y * width; }
};

}  // namespace tavik::platform
