// One picture as the show's thread hands it to a screen: its mode, the framebuffer and the
// palette, copied from video memory, and read where it lies from then on; with it, where it
// differs from the picture handed over before it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "machine/damage.h"
#include "machine/video_memory.h"

namespace tavik::platform {

using namespace machine;

struct Frame {
    DisplayMode mode = DisplayMode::Graphics640;
    int width = 0, height = 0;
    // Which picture it is, counted by whoever makes the frames; 0 is none in particular. Two
    // frames of the same number are the same picture.
    std::uint64_t serial = 0;
    std::array<std::uint8_t, kMaxWidth * kMaxHeight> pixels{};
    std::array<Rgb6, 256> palette{};
    // The tiles in which it may differ from the frame the screen was given before it (outside
    // them it is the same); every tile when that frame is not known.
    Damage damage;

    // All of `video`, the damage every tile.
    void copyFrom(const VideoMemory& video) {
        mode = video.mode;
        width = video.width;
        height = video.height;
        std::memcpy(pixels.data(), video.pixels.data(), static_cast<std::size_t>(width) * height);
        palette = video.palette;
        damage.markAll();
    }
    const std::uint8_t* row(int y) const { return pixels.data() + y * width; }
};

}  // namespace tavik::platform
