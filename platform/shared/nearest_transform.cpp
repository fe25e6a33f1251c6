#include "platform/shared/nearest_transform.h"

#include <algorithm>
#include <limits>

#include "platform/shared/picture_scaler.h"

namespace tavik::platform {
namespace {

constexpr long long kOne = 65536;
// Units kept clear of each edge: the product's rounding and the unit taken off.
constexpr long long kRoom = 4;

}  // namespace

int FixedNearest(FixedScale t, int i, bool roundUp) {
    // (i + 1/2) in 16.16, times the scale, back to 16.16 rounded.
    const long long product = static_cast<long long>(t.scale) * (2LL * i + 1) * (kOne / 2);
    const long long rounded = (product + (roundUp ? kOne - 1 : 0)) / kOne;
    const long long point = rounded + t.offset - 1;
    return static_cast<int>(point >= 0 ? point / kOne : -((-point + kOne - 1) / kOne));
}

std::optional<FixedScale> NearestTransform(int count, int span) {
    if (count <= 0 || span <= 0) return std::nullopt;
    const long long nearest = (static_cast<long long>(count) * kOne + span / 2) / span;
    std::optional<FixedScale> best;
    long long bestRoom = -1;
    for (long long scale = nearest - 4; scale <= nearest + 4; ++scale) {
        if (scale <= 0 || scale > std::numeric_limits<std::int32_t>::max()) continue;
        // Offsets, in half units, that put every pixel's point p * kOne + 1 <= point < (p + 1) * kOne + 1.
        long long low = std::numeric_limits<long long>::min(), high = std::numeric_limits<long long>::max();
        for (int i = 0; i < span; ++i) {
            const long long p = NearestShown(i, count, span);
            const long long twice = scale * (2LL * i + 1);  // the product, in half units
            low = std::max(low, 2 * (p * kOne + 1) - twice);
            high = std::min(high, 2 * ((p + 1) * kOne + 1) - twice - 1);
        }
        const long long room = (high - low) / 2;
        if (room > bestRoom) {
            bestRoom = room;
            // The middle, in whole units, rounded up so that a half unit of product still fits.
            const long long middle = (low + high) / 2;
            best = FixedScale{static_cast<std::int32_t>(scale), static_cast<std::int32_t>((middle + 1) / 2)};
        }
    }
    if (!best || bestRoom < 2 * kRoom) return std::nullopt;
    return best;
}

}  // namespace tavik::platform
