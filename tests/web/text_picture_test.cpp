// The text screen as the page draws it: the 8x16 font in the cells' colours, the blink layer
// over the blinking cells only, and its lines as text.
#include "platform/web/text_picture.h"

#include <gtest/gtest.h>

#include <memory>

#include "machine/fonts.h"

namespace tavik::platform {

using namespace machine;
namespace {

std::unique_ptr<VideoMemory> Screen() {
    auto video = std::make_unique<VideoMemory>();
    video->cell(1, 1) = {'A', 0x1E};           // yellow on blue
    video->cell(2, 3) = {'x', 0x9C};           // blinking light red on blue
    video->cell(25, 80) = {0x82, 0x07};        // the code page's é, in the last cell
    return video;
}

TEST(TextPicture, CellsInTheFontAndTheirColours) {
    const auto video = Screen();
    auto frame = std::make_unique<Frame>();
    DrawTextScreen(*video, *frame);
    ASSERT_EQ(frame->width, 640);
    ASSERT_EQ(frame->height, 400);
    const font::Glyph16& a = font::Glyph8x16('A');
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(frame->row(y)[x], a[y] & (0x80 >> x) ? 14 : 1) << x << "," << y;
    // A blinking cell is drawn shown; its background leaves out the blink bit.
    const font::Glyph16& small = font::Glyph8x16('x');
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(frame->row(16 + y)[16 + x], small[y] & (0x80 >> x) ? 12 : 1);
    EXPECT_EQ(frame->row(399)[0], 0);  // a blank cell: black
}

TEST(TextPicture, TheBlinkLayerHoldsOnlyTheBlinkingCells) {
    const auto video = Screen();
    auto layer = std::make_unique<Frame>();
    ASSERT_TRUE(DrawBlinkLayer(*video, *layer));
    for (int y = 0; y < 400; y += 3)
        for (int x = 0; x < 640; x += 3) {
            const bool inCell = y >= 16 && y < 32 && x >= 16 && x < 24;
            ASSERT_EQ(layer->row(y)[x], inCell ? 1 : kSeeThrough) << x << "," << y;
        }
    video->cell(2, 3).attr = 0x1C;
    EXPECT_FALSE(DrawBlinkLayer(*video, *layer));
}

TEST(TextPicture, LinesAsTextWithoutTheirTrailingBlanks) {
    const auto video = Screen();
    const std::string lines = TextScreenLines(*video);
    std::string expected = "A\n  x\n" + std::string(22, '\n') + std::string(79, ' ') + "\xc3\xa9\n";
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace tavik::platform
