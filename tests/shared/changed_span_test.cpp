// Of a frame's damage, the spans that differ from the frame before: the first and last differing
// byte found at every position around the eight-byte steps, every differing byte in one run of
// them, and one span per row of each run of damaged tiles, none in a row or a run that did not
// change.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "platform/shared/frame.h"

namespace tavik::platform {
namespace {

TEST(ChangedSpan, FirstAndLastDifferenceAtEveryPosition) {
    for (int n = 0; n <= 20; ++n) {
        std::vector<std::uint8_t> a(n, 7), b(n, 7);
        EXPECT_EQ(changed_span::First(a.data(), b.data(), n), n);
        EXPECT_EQ(changed_span::Last(a.data(), b.data(), n), -1);
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j) {
                std::vector<std::uint8_t> c = b;
                c[i] = 1, c[j] = 2;
                EXPECT_EQ(changed_span::First(a.data(), c.data(), n), i) << n << ": " << i << ", " << j;
                EXPECT_EQ(changed_span::Last(a.data(), c.data(), n), j) << n << ": " << i << ", " << j;
            }
    }
}

// Every differing byte in one run, in order, each run starting and ending on a differing byte.
TEST(ChangedSpan, EachDifferenceInOneRun) {
    const std::vector<std::vector<int>> cases{{}, {0}, {7}, {8}, {0, 7}, {7, 8}, {3, 4, 5}, {1, 6, 9, 15, 16, 19}};
    for (const int n : {1, 8, 9, 16, 20}) {
        for (const std::vector<int>& differing : cases) {
            std::vector<std::uint8_t> a(n, 3), b(n, 3);
            std::vector<int> want;
            for (const int i : differing)
                if (i < n) b[i] = 4, want.push_back(i);
            std::vector<int> got;
            int end = 0;
            changed_span::ForEachDifference(a.data(), b.data(), n, [&](int first, int stop) {
                EXPECT_LE(end, first);
                EXPECT_LT(first, stop);
                EXPECT_NE(a[first], b[first]);
                EXPECT_NE(a[stop - 1], b[stop - 1]);
                for (int i = first; i < stop; ++i)
                    if (a[i] != b[i]) got.push_back(i);
                end = stop;
            });
            EXPECT_EQ(got, want) << n;
        }
    }
}

TEST(ChangedSpan, OneSpanPerChangedRowOfEachDamagedRun) {
    constexpr int w = Damage::kTileWidth, h = Damage::kTileHeight;
    auto before = std::make_unique<Frame>(), frame = std::make_unique<Frame>();
    before->width = frame->width = 640;
    before->height = frame->height = 480;
    // Two runs in the first row of tiles, one of two tiles, and the last tile of the picture.
    frame->damage.mark(0, 0, 2 * w - 1, 0);
    frame->damage.markPoint(5 * w, 0);
    frame->damage.markPoint(639, 479);
    auto change = [&](int x, int y) { frame->pixels[y * 640 + x] = 9; };
    change(1, 0), change(2 * w - 1, 0);  // across both tiles of the first run
    change(w, h - 1);                     // its last row, one pixel
    change(5 * w + 1, 1);                 // the second run, in another row
    change(639, 479);
    std::vector<std::tuple<int, int, int>> spans;
    ForEachChangedSpan(*frame, *before, [&](int y, int first, int end) { spans.emplace_back(y, first, end); });
    const std::vector<std::tuple<int, int, int>> expected{
        {0, 1, 2 * w}, {h - 1, w, w + 1}, {1, 5 * w + 1, 5 * w + 2}, {479, 639, 640}};
    EXPECT_EQ(spans, expected);
}

}  // namespace
}  // namespace tavik::platform
