// One picture as the show's thread hands it to a screen: its mode, the framebuffer and the
// palette, copied from video memory, and read where it lies from then on; with it, where it
// differs from the picture handed over before it.
#pragma once

#include <array>
#include <bit>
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

namespace changed_span {

// The first of the n bytes at which a and b differ, n when none; and the last, -1 when none.
// Eight bytes at a time, and never a byte outside [0, n).
inline int First(const std::uint8_t* a, const std::uint8_t* b, int n) {
    int i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (std::uint64_t x, y; i + 8 <= n; i += 8) {
            std::memcpy(&x, a + i, 8), std::memcpy(&y, b + i, 8);
            if (x != y) return i + std::countr_zero(x ^ y) / 8;
        }
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}
inline int Last(const std::uint8_t* a, const std::uint8_t* b, int n) {
    int i = n;
    if constexpr (std::endian::native == std::endian::little) {
        for (std::uint64_t x, y; i >= 8; i -= 8) {
            std::memcpy(&x, a + i - 8, 8), std::memcpy(&y, b + i - 8, 8);
            if (x != y) return i - 1 - std::countl_zero(x ^ y) / 8;
        }
    }
    while (i > 0 && a[i - 1] == b[i - 1]) --i;
    return i - 1;
}

// Each run of differing bytes of the n bytes of a and b, left to right: span(first, end). Found
// eight bytes at a time, so a run may hold equal bytes between differing ones of the same eight.
template <typename Span>
void ForEachDifference(const std::uint8_t* a, const std::uint8_t* b, int n, Span&& span) {
    int i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (std::uint64_t x, y; i + 8 <= n; i += 8) {
            std::memcpy(&x, a + i, 8), std::memcpy(&y, b + i, 8);
            if (x == y) continue;
            const std::uint64_t d = x ^ y;
            span(i + std::countr_zero(d) / 8, i + 8 - std::countl_zero(d) / 8);
        }
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) span(i, i + 1);
}

}  // namespace changed_span

// Of each row of each run of `frame`'s damage, the span that differs from `before`, a frame of
// the same size: span(y, first, end) for the pixels [first, end) of row y.
template <typename Span>
void ForEachChangedSpan(const Frame& frame, const Frame& before, Span&& span) {
    frame.damage.forEachRun(frame.width, frame.height, [&](const DamagedRun& run) {
        for (int y = run.y; y < run.y + run.height; ++y) {
            const std::uint8_t *a = frame.row(y) + run.x, *b = before.row(y) + run.x;
            const int first = changed_span::First(a, b, run.width);
            if (first == run.width) continue;
            span(y, run.x + first, run.x + changed_span::Last(a, b, run.width) + 1);
        }
    });
}

}  // namespace tavik::platform
