// A picture's damage as few rectangles that never overlap, for a screen that is sent rectangles:
// the rows of tiles cut into bands, each band sent as the runs of tiles damaged in any of its
// rows (short gaps closed), the cut that costs least where each rectangle costs `rectangleCost`
// pixels more than its area; or one rectangle over all of it, when that costs less.
#pragma once

#include <vector>

#include "machine/damage.h"
#include "platform/shared/picture_area.h"

namespace tavik::platform {

using namespace machine;

// In the picture's pixels, within `width` x `height`; top to bottom, left to right.
std::vector<PixelRect> DamageRects(const Damage& damage, int width, int height, long long rectangleCost);

}  // namespace tavik::platform
