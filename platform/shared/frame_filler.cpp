/*
 * Brings a frame up to date with video memory by copying only the tiles changed since the picture
 * it last held. fill() numbers the pictures and keeps the damage of recent ones in a ring, from
 * which it gathers what a reused frame missed. It takes video.damage as the change since the
 * previous fill() and clears it, so a clear made elsewhere in between would lose tiles.
 * DamageBetween() uses none of this: it finds the damage by comparing two frames.
 */
#include "platform/shared/frame_filler.h"

#include <cstring>

namespace tavik::platform {

using namespace machine;
namespace {

// The marked tiles of `damage` from `video` into `frame`, a run of tiles at a time.
void CopyDamaged(Frame& frame, const VideoMemory& video, const Damage& damage) {
    const int width = video.width;
    damage.forEachRun(width, video.height, [&](const DamagedRun& run) {
        // One offset serves both sides, as rows are packed `width` bytes apart in each; fill()
        // comes here only when the sizes agree.
        const std::size_t at = static_cast<std::size_t>(run.y) * width + run.x;
        std::uint8_t* to = frame.pixels.data() + at;
        const std::uint8_t* from = video.pixels.data() + at;
        const auto bytes = static_cast<std::size_t>(run.width);
        // Most runs are one tile: a copy of known length, with no call.
        if (run.width == Damage::kTileWidth) {
            for (int y = 0; y < run.height; ++y, to += width, from += width) std::memcpy(to, from, Damage::kTileWidth);
        } else {
            for (int y = 0; y < run.height; ++y, to += width, from += width) std::memcpy(to, from, bytes);
        }
    });
}

}  // namespace

Damage DamageBetween(const Frame& frame, const Frame& before) {
    Damage damage;
    // A new palette can recolour pixels whose indices are the same, so it counts as damage
    // everywhere.
    if (frame.mode != before.mode || frame.width != before.width || frame.height != before.height ||
        frame.palette != before.palette) {
        damage.markAll();
        return damage;
    }
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t *a = frame.row(y), *b = before.row(y);
        if (std::memcmp(a, b, static_cast<std::size_t>(frame.width)) == 0) continue;
        for (int x = 0; x < frame.width; x += Damage::kTileWidth) {
            // The last tile of a row is cut short where the width is no multiple of the tile's.
            const auto n = static_cast<std::size_t>(std::min(Damage::kTileWidth, frame.width - x));
            if (std::memcmp(a + x, b + x, n) != 0) damage.mark(x, y, x, y);
        }
    }
    return damage;
}

void FrameFiller::fill(Frame& frame, VideoMemory& video) {
    const std::uint64_t serial = ++serial_;
    // Stored before the merge below, which reads this picture's entry as well.
    history_[serial % kKept] = video.damage;
    // What the frame misses: the change since the serial it holds.
    const bool known = frame.serial != 0 && frame.serial < serial && serial - frame.serial < kKept &&
                       frame.mode == video.mode && frame.width == video.width && frame.height == video.height;
    if (known) {
        Damage missing;
        // A frame holding picture 7, filled as 10, merges 8, 9 and 10; a gap below kKept means
        // none of them has been overwritten.
        for (std::uint64_t s = frame.serial + 1; s <= serial; ++s) missing.merge(history_[s % kKept]);
        CopyDamaged(frame, video, missing);
        frame.palette = video.palette;
    } else {
        frame.copyFrom(video);
    }
    frame.mode = video.mode;
    frame.width = video.width;
    frame.height = video.height;
    frame.serial = serial;
    // The change since the previous picture, not `missing`, which depends on how old this frame
    // was; it also replaces the full damage copyFrom() marks.
    frame.damage = video.damage;
    video.damage.clear();
}

}  // namespace tavik::platform
