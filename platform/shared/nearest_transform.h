// A display server's nearest-neighbour scale of `count` picture pixels onto `span` area pixels
// that shows exactly the picture pixels NearestShown() names. Such a server takes, for area pixel
// i, the picture pixel floor((scale * (i + 1/2) + offset) - 1 unit), in 16.16 fixed point, with
// the product rounded to the unit; the choice leaves room for that rounding on both sides.
#pragma once

#include <cstdint>
#include <optional>

namespace tavik::platform {

struct FixedScale {
    std::int32_t scale = 0;   // picture pixels per area pixel, 16.16
    std::int32_t offset = 0;  // picture pixels added, 16.16
};

// None when no 16.16 scale and offset give every area pixel its picture pixel with room to spare.
std::optional<FixedScale> NearestTransform(int count, int span);

// The picture pixel such a server shows at area pixel `i`, the product rounded `roundUp` or down.
int FixedNearest(FixedScale transform, int i, bool roundUp);

}  // namespace tavik::platform
