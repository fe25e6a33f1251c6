#include "platform/shared/nearest_transform.h"

#include <gtest/gtest.h>

#include "platform/shared/picture_area.h"
#include "platform/shared/picture_scaler.h"

namespace tavik::platform {
namespace {

// Where a transform is given, the server shows at every area pixel, whichever way it rounds the
// product, the scaler's picture pixel.
TEST(NearestTransform, ShowsTheScalersPixelsWheneverItIsGiven) {
    int given = 0, refused = 0;
    for (const int count : {200, 320, 480, 640})
        for (int span = 1; span <= 4000; span += span < 100 ? 1 : 7) {
            const auto transform = NearestTransform(count, span);
            if (!transform) {
                ++refused;
                continue;
            }
            ++given;
            for (int i = 0; i < span; ++i)
                for (const bool up : {false, true})
                    ASSERT_EQ(FixedNearest(*transform, i, up), NearestShown(i, count, span))
                        << count << " on " << span << ", pixel " << i;
        }
    EXPECT_GT(given, refused);
}

// The screens people have: the picture area's scale in both directions.
TEST(NearestTransform, IsGivenForTheUsualScreens) {
    const struct {
        int width, height;
    } screens[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1366, 768},
                   {1440, 900}, {1600, 900}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {3840, 2160}};
    for (const auto& screen : screens) {
        const PixelRect area = PictureArea(screen.width, screen.height);
        for (const auto& [width, height] : {std::pair{640, 480}, std::pair{320, 200}}) {
            EXPECT_TRUE(NearestTransform(width, area.w)) << width << " on " << screen.width << "x" << screen.height;
            EXPECT_TRUE(NearestTransform(height, area.h)) << height << " on " << screen.width << "x" << screen.height;
        }
    }
}

TEST(NearestTransform, RefusesNoPixels) {
    EXPECT_FALSE(NearestTransform(0, 100));
    EXPECT_FALSE(NearestTransform(640, 0));
}

}  // namespace
}  // namespace tavik::platform
