// Frames kept up to date with video memory by copying only what changed: video memory's damage
// since each frame was last filled. The show's thread only; the frames it fills are changed by
// nobody else (a frame it did not fill, or does not remember, is copied whole).
#pragma once

#include <array>
#include <cstdint>

#include "machine/damage.h"
#include "platform/shared/frame.h"
#include "machine/video_memory.h"

namespace tavik::platform {

using namespace machine;

// For frames drawn otherwise (a text screen drawn as a picture): the tiles in which `frame`
// differs from `before`, found by comparing them whole; every tile when their shapes differ.
Damage DamageBetween(const Frame& frame, const Frame& before);

class FrameFiller {
public:
    // `frame` becomes what `video` shows, with the next serial; its damage is the change since
    // the frame filled before it. Video memory's damage starts afresh.
    void fill(Frame& frame, VideoMemory& video);

private:
    // The damage of the last few serials, serial s at s % kKept.
    static constexpr std::uint64_t kKept = 8;
    std::array<Damage, kKept> history_;
    std::uint64_t serial_ = 0;
};

}  // namespace tavik::platform
