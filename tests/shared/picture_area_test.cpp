/*
 * Pins the largest 4:3 picture for a screen size and how it is centred: the tighter dimension is
 * filled and the other's leftover is split into equal borders.
 */
#include "platform/shared/picture_area.h"

#include <gtest/gtest.h>

namespace tavik::platform {
namespace {

TEST(PictureArea, FourByThreeCentredInAnyScreen) {
    EXPECT_EQ(PictureArea(1920, 1080), (PixelRect{240, 0, 1440, 1080}));
    EXPECT_EQ(PictureArea(3840, 2160), (PixelRect{480, 0, 2880, 2160}));  // HiDPI pixels
    EXPECT_EQ(PictureArea(1024, 768), (PixelRect{0, 0, 1024, 768}));
    EXPECT_EQ(PictureArea(1280, 1024), (PixelRect{0, 32, 1280, 960}));
    // 768 * 4 / 3 = 1024 wide, leaving (1366 - 1024) / 2 = 171 on each side.
    EXPECT_EQ(PictureArea(1366, 768), (PixelRect{171, 0, 1024, 768}));
    EXPECT_EQ(PictureArea(1000, 1000), (PixelRect{0, 125, 1000, 750}));
}

}  // namespace
}  // namespace tavik::platform
