// Snapshots in the window's 4:3 shape: which screen pixel each picture pixel shows.
#include "tools/picture_scale.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavik::tools {
namespace {

// A screen whose every pixel tells its place: colour (x + 7 y) mod 256.
std::unique_ptr<machine::VideoMemory> NumberedScreen(int width, int height) {
    auto video = std::make_unique<machine::VideoMemory>();
    video->mode = width == 320 ? machine::DisplayMode::Graphics320 : machine::DisplayMode::Graphics640;
    video->width = width, video->height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) video->pixels[y * width + x] = static_cast<std::uint8_t>(x + 7 * y);
    return video;
}

void ExpectShows(const IndexedPicture& picture, const std::vector<int>& columns, const std::vector<int>& rows) {
    ASSERT_EQ(picture.width, static_cast<int>(columns.size()));
    ASSERT_EQ(picture.height, static_cast<int>(rows.size()));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(picture.pixels[y * picture.width + x], static_cast<std::uint8_t>(columns[x] + 7 * rows[y]))
                << "at " << x << ", " << y;
}

// Screen positions, each `repeats[i % repeats.size()]` times, for `count` positions.
std::vector<int> Repeated(int count, const std::vector<int>& repeats) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.insert(out.end(), repeats[i % repeats.size()], i);
    return out;
}

std::vector<int> Every(int from, int step, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(from + i * step);
    return out;
}

TEST(PictureScale, TallPixelsOf320x200In640x480) {
    // Every column twice; five rows become twelve, as 2, 3, 2, 3, 2.
    const std::vector<int> rows = Repeated(200, {2, 3, 2, 3, 2});
    ASSERT_EQ(rows.size(), 480u);
    ExpectShows(ScalePicture(*NumberedScreen(320, 200), 640, 480), Repeated(320, {2}), rows);
}

TEST(PictureScale, OtherSizesTakeThePixelUnderEachCentre) {
    ExpectShows(ScalePicture(*NumberedScreen(640, 480), 640, 480), Every(0, 1, 640), Every(0, 1, 480));
    ExpectShows(ScalePicture(*NumberedScreen(640, 480), 320, 240), Every(1, 2, 320), Every(1, 2, 240));
    // 320 to 1280: four times; 200 to 960: 4.8 times, as 5, 5, 4, 5, 5 (row s under centres 4.8 s - 0.5
    // up to 4.8 s + 4.3).
    ExpectShows(ScalePicture(*NumberedScreen(320, 200), 1280, 960), Repeated(320, {4}),
                Repeated(200, {5, 5, 4, 5, 5}));
}

}  // namespace
}  // namespace tavik::tools
