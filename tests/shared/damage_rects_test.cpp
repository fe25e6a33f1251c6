// Damage as rectangles: every damaged tile's pixels in the picture sent once, in rectangles that
// never overlap and stay in the picture; few rectangles where a rectangle costs much, tight ones
// where it costs little, one over everything where that is cheapest.
#include "platform/shared/damage_rects.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

long long Area(const std::vector<PixelRect>& rects) {
    long long a = 0;
    for (const PixelRect& r : rects) a += static_cast<long long>(r.w) * r.h;
    return a;
}

void ExpectSentOnceInPicture(const Damage& damage, int width, int height, const std::vector<PixelRect>& rects) {
    std::vector<int> sent(static_cast<std::size_t>(width) * height, 0);
    for (const PixelRect& r : rects) {
        ASSERT_TRUE(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= width && r.y + r.h <= height)
            << r.x << "," << r.y << " " << r.w << "x" << r.h;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) ASSERT_EQ(++sent[y * width + x], 1) << "twice: " << x << "," << y;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (damage.covers(x, y)) {
                ASSERT_EQ(sent[y * width + x], 1) << "not sent: " << x << "," << y;
            }
}

TEST(DamageRects, EveryDamagedPixelSentOnce) {
    std::mt19937 random(26);
    for (int round = 0; round < 300; ++round) {
        const bool small = round % 3 == 0;
        const int width = small ? 320 : 640, height = small ? 200 : 480;
        Damage damage;
        const int marks = static_cast<int>(random() % 60);
        for (int i = 0; i < marks; ++i) {
            const int x = static_cast<int>(random() % 640), y = static_cast<int>(random() % 480);
            if (i % 3 == 0) damage.mark(x, y, std::min(639, x + static_cast<int>(random() % 200)), y);
            else damage.markPoint(x, y);
        }
        if (round == 1) damage.markAll();
        const long long cost = std::vector<long long>{1, 100, 800, 5000, 100000}[round % 5];
        const std::vector<PixelRect> rects = DamageRects(damage, width, height, cost);
        SCOPED_TRACE(round);
        ExpectSentOnceInPicture(damage, width, height, rects);
    }
}

TEST(DamageRects, FewWhenDearTightWhenCheap) {
    EXPECT_TRUE(DamageRects(Damage{}, 640, 480, 800).empty());
    Damage all;
    all.markAll();
    EXPECT_EQ(DamageRects(all, 640, 480, 800), (std::vector<PixelRect>{{0, 0, 640, 480}}));
    EXPECT_EQ(DamageRects(all, 320, 200, 1), (std::vector<PixelRect>{{0, 0, 320, 200}}));

    // Two far corners: two rectangles of a tile each, unless a rectangle costs more than the
    // whole picture.
    Damage corners;
    corners.markPoint(0, 0);
    corners.markPoint(639, 479);
    constexpr int w = Damage::kTileWidth, h = Damage::kTileHeight;
    EXPECT_EQ(DamageRects(corners, 640, 480, 800), (std::vector<PixelRect>{{0, 0, w, h}, {640 - w, 480 - h, w, h}}));
    EXPECT_EQ(DamageRects(corners, 640, 480, 1'000'000), (std::vector<PixelRect>{{0, 0, 640, 480}}));

    // A diagonal line's tiles: with cheap rectangles about its tiles' area, with dear ones
    // fewer rectangles over more pixels.
    Damage diagonal;
    for (int y = 0; y < 480; ++y) diagonal.markPoint(y * 4 / 3, y);
    const auto tight = DamageRects(diagonal, 640, 480, 1), few = DamageRects(diagonal, 640, 480, 20'000);
    EXPECT_LE(Area(tight), static_cast<long long>(diagonal.tiles()) * w * h);
    EXPECT_LT(few.size(), tight.size() / 4);
    EXPECT_GT(Area(few), Area(tight));
}

}  // namespace
}  // namespace tavik::platform
