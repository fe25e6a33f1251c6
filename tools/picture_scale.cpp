/*
 * Works out once which source column and row each output position reads, then copies the colour
 * numbers through those two tables.
 */
#include "tools/picture_scale.h"

namespace tavik::tools {
namespace {

// For each output position, the source position under its centre.
std::vector<int> CentreSamples(int from, int to) {
    std::vector<int> at(static_cast<std::size_t>(to));
    // Stays below from, because 2i + 1 is less than 2 * to. From 200 rows to 480, output rows 0 to
    // 5 read rows 0, 0, 1, 1, 1, 2.
    for (int i = 0; i < to; ++i) at[i] = static_cast<int>((2L * i + 1) * from / (2L * to));
    return at;
}

}  // namespace

IndexedPicture ScalePicture(const machine::VideoMemory& video, int width, int height) {
    IndexedPicture out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    const std::vector<int> columns = CentreSamples(video.width, width), rows = CentreSamples(video.height, height);
    std::uint8_t* to = out.pixels.data();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = video.pixels.data() + static_cast<std::size_t>(rows[y]) * video.width;
        for (int x = 0; x < width; ++x) *to++ = from[columns[x]];
    }
    return out;
}

}  // namespace tavik::tools
