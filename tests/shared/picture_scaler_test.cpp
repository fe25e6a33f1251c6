#include "platform/shared/picture_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tavik::platform {
namespace {

constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// A surface with rows wider than its pixels, so that writes beside or below it show.
struct Surface {
    Surface(int w, int h) : width(w), height(h), pixels((w + 3) * h, kUntouched) {}
    std::uint32_t at(int x, int y) const { return pixels[y * (width + 3) + x]; }
    int width, height;
    std::vector<std::uint32_t> pixels;
};

std::array<std::uint32_t, 256> Colours() {
    std::array<std::uint32_t, 256> c{};
    for (int i = 0; i < 256; ++i) c[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
    return c;
}

std::unique_ptr<Frame> Picture(int w, int h, std::uint64_t serial = 1) {
    auto f = std::make_unique<Frame>();
    f->width = w;
    f->height = h;
    f->serial = serial;
    for (int i = 0; i < w * h; ++i) f->pixels[i] = static_cast<std::uint8_t>(i);
    return f;
}

// 4x3 into a 12x9 area centred in 16x9: blocks of 3x3, the border never written.
TEST(PictureScaler, WholeBlocksInTheAreaAndNothingBeside) {
    Surface s(16, 9);
    PictureScaler scaler;
    scaler.setSurface(s.pixels.data(), s.width, s.height, (s.width + 3) * 4);
    const auto frame = Picture(4, 3);
    EXPECT_EQ(scaler.draw(*frame, nullptr, Colours()), (std::vector<PixelRect>{{2, 0, 12, 9}}));
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 14;
            const std::uint32_t want = inside ? 0xFF000000u | ((y / 3) * 4 + (x - 2) / 3) : kUntouched;
            ASSERT_EQ(s.at(x, y), want) << x << "," << y;
        }
    }
}

// A pixel changed and marked in its frame's damage.
void Change(Frame& frame, int x, int y) {
    ++frame.pixels[y * frame.width + x];
    frame.damage.markPoint(x, y);
}

std::unique_ptr<Frame> After(const Frame& before) {
    auto after = std::make_unique<Frame>(before);
    after->serial = before.serial + 1;
    after->damage.clear();
    return after;
}

// The second frame changes one pixel: only its block is written, and its tile reported, when the
// frame before it is the one drawn last. The same frame again draws nothing; a new colour for an
// index, a forget(), or a `before` other than the frame drawn last (unknown, or one that was
// not drawn) redraw everything.
// A surface of 16-bit pixels (a 15- or 16-bit display): the same blocks, each pixel two bytes,
// nothing written past a row's pixels.
TEST(PictureScaler, SixteenBitPixelsTheSameBlocks) {
    constexpr int kWidth = 16, kHeight = 9, kPitch = (kWidth + 3) * 2;
    std::vector<std::uint16_t> pixels(kPitch / 2 * kHeight, 0xBEEF);
    PictureScaler scaler;
    scaler.setSurface(pixels.data(), kWidth, kHeight, kPitch, 2);
    std::array<std::uint32_t, 256> colours{};
    for (int i = 0; i < 256; ++i) colours[i] = 0xF800u | static_cast<std::uint32_t>(i);
    EXPECT_EQ(scaler.draw(*Picture(4, 3), nullptr, colours), (std::vector<PixelRect>{{2, 0, 12, 9}}));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth + 3; ++x) {
            const bool inside = x >= 2 && x < 14;
            const std::uint16_t want = inside ? static_cast<std::uint16_t>(0xF800u | ((y / 3) * 4 + (x - 2) / 3)) : 0xBEEF;
            ASSERT_EQ(pixels[y * (kPitch / 2) + x], want) << x << "," << y;
        }
}

TEST(PictureScaler, OnlyTheDamageSinceTheFrameDrawnLast) {
    Surface s(120, 90);
    PictureScaler scaler;
    scaler.setSurface(s.pixels.data(), s.width, s.height, (s.width + 3) * 4);
    const auto first = Picture(40, 30, 1);
    scaler.draw(*first, nullptr, Colours());
    std::fill(s.pixels.begin(), s.pixels.end(), kUntouched);
    auto second = After(*first);
    Change(*second, 12, 9);
    // Its tile, three times as large.
    constexpr int w = Damage::kTileWidth, h = Damage::kTileHeight;
    EXPECT_EQ(scaler.draw(*second, first.get(), Colours()),
              (std::vector<PixelRect>{{12 / w * w * 3, 9 / h * h * 3, w * 3, h * 3}}));
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 120; ++x) {
            const bool block = y >= 27 && y < 30 && x >= 36 && x < 39;
            ASSERT_EQ(s.at(x, y), block ? 0xFF000000u | second->pixels[9 * 40 + 12] : kUntouched) << x << "," << y;
        }
    }
    EXPECT_TRUE(scaler.draw(*second, first.get(), Colours()).empty());
    auto recoloured = Colours();
    recoloured[0] = 0xFF123456;
    const std::vector<PixelRect> all{{0, 0, 120, 90}};
    EXPECT_EQ(scaler.draw(*second, first.get(), recoloured), all);
    scaler.forget();
    EXPECT_EQ(scaler.draw(*second, first.get(), recoloured), all);

    const auto third = Picture(40, 30, 3), fourth = Picture(40, 30, 4), unnumbered = Picture(40, 30, 0);
    EXPECT_EQ(scaler.draw(*fourth, third.get(), recoloured), all) << "the third was never drawn";
    EXPECT_EQ(scaler.draw(*unnumbered, nullptr, recoloured), all);
    EXPECT_EQ(scaler.draw(*third, unnumbered.get(), recoloured), all) << "0 is no frame in particular";
}

// 640x480 on 1920x1080: 1440x1080, so each picture column takes 2 or 3 surface columns and
// each row 2 or 3 rows, in order, every one of them used.
TEST(PictureScaler, UnevenScaleKeepsEveryPixelInOrder) {
    Surface s(1920, 1080);
    PictureScaler scaler;
    scaler.setSurface(s.pixels.data(), s.width, s.height, (s.width + 3) * 4);
    auto frame = std::make_unique<Frame>();
    frame->width = 640;
    frame->height = 480;
    frame->serial = 1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) frame->pixels[y * 640 + x] = static_cast<std::uint8_t>((x + y) % 2);
    scaler.draw(*frame, nullptr, Colours());
    int columns = 1;
    for (int x = 241; x < 1680; ++x) columns += s.at(x, 0) != s.at(x - 1, 0);
    int rows = 1;
    for (int y = 1; y < 1080; ++y) rows += s.at(240, y) != s.at(240, y - 1);
    EXPECT_EQ(columns, 640);
    EXPECT_EQ(rows, 480);
    EXPECT_EQ(s.at(239, 500), kUntouched);
    EXPECT_EQ(s.at(1680, 500), kUntouched);
}

// Changes anywhere (at the rows' ends, at tile edges), many or few: drawn over the frame before,
// the surface is what a whole drawing gives, every pixel that changed lies in a rectangle
// reported, and no two rectangles overlap.
TEST(PictureScaler, WhatChangedDrawnIsTheWholeDrawing) {
    Surface drawn(1920, 1080), whole(1920, 1080);
    PictureScaler scaler, reference;
    scaler.setSurface(drawn.pixels.data(), drawn.width, drawn.height, (drawn.width + 3) * 4);
    reference.setSurface(whole.pixels.data(), whole.width, whole.height, (whole.width + 3) * 4);
    auto before = Picture(640, 480, 1);
    scaler.draw(*before, nullptr, Colours());
    std::uint32_t seed = 5;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int round = 0; round < 12; ++round) {
        auto after = After(*before);
        const int changes = round < 6 ? 1 + round : 400;
        for (int i = 0; i < changes; ++i) {
            const int x = i % 4 == 0 ? 0 : i % 4 == 1 ? 639 : static_cast<int>(next() % 640);
            Change(*after, x, static_cast<int>(next() % 480));
        }
        const std::vector<std::uint32_t> old = drawn.pixels;
        const std::vector<PixelRect> rects = scaler.draw(*after, before.get(), Colours());
        reference.forget();
        reference.draw(*after, nullptr, Colours());
        ASSERT_EQ(drawn.pixels, whole.pixels) << "round " << round;
        std::vector<int> cover(1920 * 1080, 0);
        for (const PixelRect& r : rects)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) ASSERT_EQ(++cover[y * 1920 + x], 1) << "overlap at " << x << "," << y;
        for (int y = 0; y < 1080; ++y) {
            for (int x = 0; x < 1920; ++x) {
                if (old[y * 1923 + x] == drawn.at(x, y)) continue;
                const bool reported = std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
                    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                });
                ASSERT_TRUE(reported) << x << "," << y << " in round " << round;
            }
        }
        before = std::move(after);
    }
}

// Changes in neighbouring rows go as one rectangle when close, as two when a rectangle over
// both would send far more pixels than a second rectangle costs.
TEST(PictureScaler, NeighbouringChangesJoinedOnlyWhenClose) {
    Surface s(1920, 1080);
    PictureScaler scaler;
    scaler.setSurface(s.pixels.data(), s.width, s.height, (s.width + 3) * 4);
    const auto first = Picture(640, 480, 1);
    scaler.draw(*first, nullptr, Colours());
    auto close = After(*first);
    Change(*close, 10, 100);
    Change(*close, 12, 101);
    Change(*close, 25, 104);
    EXPECT_EQ(scaler.draw(*close, first.get(), Colours()).size(), 1u);
    auto apart = After(*close);
    Change(*apart, 0, 200);
    Change(*apart, 639, 201);
    EXPECT_EQ(scaler.draw(*apart, close.get(), Colours()).size(), 2u);
}

}  // namespace
}  // namespace tavik::platform
