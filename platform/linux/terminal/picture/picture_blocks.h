// The graphics picture resampled to another size by blocks: each output pixel is the block of
// picture pixels it covers, reduced to one colour so that dots and one-pixel lines survive.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/shared/frame.h"

namespace tavik::platform {

using namespace machine;

// For each palette index, the lowest index of the same colour: pixels of two entries that look
// alike count as one colour and compare equal.
using SameColour = std::array<std::uint8_t, 256>;
SameColour SameColourIndices(const std::array<Rgb6, 256>& palette);

// `picture` as `width` x `height` palette indices (row-major, in `out`),
// already passed through SameColourIndices. Output pixel i of a row covers picture columns
// [i*W/width, (i+1)*W/width), at least one (so enlarging repeats pixels); rows likewise.
// A block takes the colour most of its pixels have, not counting the background (palette
// entry 0's colour, what a clear fills the screen with); it is the background only when all of
// it is. Equal counts go to the lower palette index.
void ResamplePicture(const Frame& picture, int width, int height, std::vector<std::uint8_t>& out);

// `out`, as ResamplePicture made it from a picture of the same size and palette, brought up to
// `picture`, which differs from that one only in `changed`'s tiles: only the blocks that touch
// them are sampled again. `sampled`, when given, holds the pixels the last call sampled (the
// picture's size; another size is not used): a block whose pixels are the same there is left
// as it is, and `sampled` is brought up to `picture` with the rest.
void ResampleChanged(const Frame& picture, const Damage& changed, int width, int height,
                     std::vector<std::uint8_t>& out, std::vector<std::uint8_t>* sampled = nullptr);

}  // namespace tavik::platform
