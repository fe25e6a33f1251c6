// An indexed image as one sixel image, in the plainest form every sixel terminal reads alike:
// raster attributes (1:1 pixels, the exact size), every colour defined before any pixel, then
// each band of six rows as one pass a colour (back to the band's start with "$" after each),
// runs of one sixel as repeats: the band's commonest colour first over all of it, the others
// over that. Every pixel is painted; a last band of fewer than six rows sets no bits below the
// image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/terminal/picture/terminal_palette.h"

namespace tavik::platform {

using namespace machine;

// `pixels` (width x height, row-major) index `colours`; at most 256 colours. The whole image,
// from the DCS introducer to the string terminator, appended to `out`.
void AppendSixelImage(const std::vector<std::uint8_t>& pixels, int width, int height,
                      const std::vector<Rgb24>& colours, std::string& out);

}  // namespace tavik::platform
