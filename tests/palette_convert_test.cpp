// The picture as the window shows it: each pixel through its palette entry, rows at the pitch.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/palette_convert.h"

namespace tavik::platform {
namespace {

TEST(PaletteConvert, LevelsSpreadOverEightBitsAndRowsLandAtThePitch) {
    auto video = std::make_unique<VideoMemory>();
    video->width = 3;
    video->height = 2;
    video->palette[0] = {0, 0, 0};
    video->palette[7] = {63, 32, 1};     // 255, (32 * 255 + 31) / 63 = 130, (255 + 31) / 63 = 4
    video->palette[200] = {21, 42, 62};  // 85, 170, 251
    const std::uint8_t picture[] = {0, 7, 200, 200, 0, 7};
    std::copy(std::begin(picture), std::end(picture), video->pixels.begin());

    constexpr std::uint32_t kUntouched = 0x12345678;
    std::vector<std::uint32_t> target(2 * 5, kUntouched);  // rows of 5 pixels, 3 in use
    ConvertToArgb(*video, target.data(), 5 * 4);
    const std::uint32_t black = 0xFF000000, seven = 0xFFFF8204, other = 0xFF55AAFB;
    EXPECT_EQ(target, (std::vector<std::uint32_t>{black, seven, other, kUntouched, kUntouched,  //
                                                  other, black, seven, kUntouched, kUntouched}));
}

}  // namespace
}  // namespace tavik::platform
