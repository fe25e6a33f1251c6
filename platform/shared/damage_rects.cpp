#include "platform/shared/damage_rects.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tavik::platform {

using namespace machine;
namespace {

constexpr int kTileWidth = Damage::kTileWidth, kTileHeight = Damage::kTileHeight;

// The runs of `mask`, gaps of fewer than `closedGap` tiles closed, as [first, end) tile columns,
// each given to `run`; returns the tiles they hold.
template <typename Run>
int ForEachRun(const TileRow& mask, int closedGap, Run&& run) {
    int tiles = 0, first = -1, end = -1;
    mask.forEachRun([&](int a, int b) {
        if (first >= 0 && a - end < closedGap) {
            end = b;
            return;
        }
        if (first >= 0) tiles += end - first, run(first, end);
        first = a, end = b;
    });
    if (first >= 0) tiles += end - first, run(first, end);
    return tiles;
}

struct Band {
    long long cost = 0;
    int closedGap = 0;
};

}  // namespace

std::vector<PixelRect> DamageRects(const Damage& damage, int width, int height, long long rectangleCost) {
    std::vector<PixelRect> rects;
    const int columns = (width + kTileWidth - 1) / kTileWidth;
    const int top = damage.top(), bottom = std::min(damage.bottom(), (height + kTileHeight - 1) / kTileHeight);
    if (columns <= 0 || top >= bottom) return rects;
    const TileRow inPicture = TileRow::First(columns);
    auto rowTop = [&](int r) { return r * kTileHeight; };
    auto rowBottom = [&](int r) { return std::min(height, r * kTileHeight); };  // of rows [.., r)
    auto tileArea = [&](int tiles, int pixelRows) { return static_cast<long long>(tiles) * kTileWidth * pixelRows; };

    // The band [i, j) of rows: its mask, and its cost with the gaps worth closing closed.
    auto bandCost = [&](const TileRow& mask, int i, int j) {
        const int pixelRows = rowBottom(j) - rowTop(i);
        // A gap of g tiles is closed when sending it costs less than a rectangle more.
        const long long gapTile = static_cast<long long>(kTileWidth) * pixelRows;
        const int closedGap =
            static_cast<int>(std::min<long long>(TileRow::kBits, rectangleCost / std::max<long long>(1, gapTile) + 1));
        int runs = 0;
        const int tiles = ForEachRun(mask, closedGap, [&](int, int) { ++runs; });
        return Band{tileArea(tiles, pixelRows) + runs * rectangleCost, closedGap};
    };

    // best[j]: the least cost of rows [top, top + j); cut[j]: where its last band starts.
    const int n = bottom - top;
    std::array<long long, Damage::kRows + 1> best{};
    std::array<int, Damage::kRows + 1> cut{};
    std::array<TileRow, Damage::kRows> masks{};
    // area[i]: the damaged tiles' area of rows [top, top + i), which any cut of them costs at least.
    std::array<long long, Damage::kRows + 1> area{};
    for (int r = 0; r < n; ++r) {
        masks[r] = damage.row(top + r) & inPicture;
        area[r + 1] = area[r] + tileArea(masks[r].count(), rowBottom(top + r + 1) - rowTop(top + r));
    }
    for (int j = 1; j <= n; ++j) {
        best[j] = std::numeric_limits<long long>::max();
        TileRow mask;
        for (int i = j - 1; i >= 0; --i) {
            mask |= masks[i];
            // No taller band can cost less: the rows above it cost their area at least, and its
            // own tiles' area grows as it does.
            if (!mask.empty() &&
                area[i] + tileArea(mask.count(), rowBottom(top + j) - rowTop(top + i)) + rectangleCost >= best[j])
                break;
            const long long cost = best[i] + (mask.empty() ? 0 : bandCost(mask, top + i, top + j).cost);
            if (cost < best[j]) best[j] = cost, cut[j] = i;
        }
    }

    // One rectangle over every damaged tile.
    TileRow all;
    int first = n, last = -1;
    for (int r = 0; r < n; ++r) {
        all |= masks[r];
        if (!masks[r].empty()) first = std::min(first, r), last = r;
    }
    if (last < 0) return rects;
    int left = TileRow::kBits, right = 0;
    all.forEachRun([&](int a, int b) { left = std::min(left, a), right = b; });
    const int x0 = left * kTileWidth, x1 = std::min(width, right * kTileWidth);
    const int y0 = rowTop(top + first), y1 = rowBottom(top + last + 1);
    if (static_cast<long long>(x1 - x0) * (y1 - y0) + rectangleCost <= best[n]) {
        rects.push_back({x0, y0, x1 - x0, y1 - y0});
        return rects;
    }

    std::vector<std::pair<int, int>> bands;  // [i, j) in rows from top
    for (int j = n; j > 0; j = cut[j]) bands.push_back({cut[j], j});
    for (auto it = bands.rbegin(); it != bands.rend(); ++it) {
        const auto [i, j] = *it;
        TileRow mask;
        for (int r = i; r < j; ++r) mask |= masks[r];
        if (mask.empty()) continue;
        const int y = rowTop(top + i), h = rowBottom(top + j) - y;
        ForEachRun(mask, bandCost(mask, top + i, top + j).closedGap, [&](int a, int b) {
            const int x = a * kTileWidth;
            rects.push_back({x, y, std::min(width, b * kTileWidth) - x, h});
        });
    }
    return rects;
}

}  // namespace tavik::platform
