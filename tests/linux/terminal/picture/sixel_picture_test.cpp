// Sixel images of the picture, decoded again by libsixel and pasted where the cursor moves put
// them: the terminal's pixels must show the picture resampled to its area, and later updates
// must paint only the pixels that changed.
#include "platform/linux/terminal/picture/sixel_picture.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/terminal/picture/picture_blocks.h"
#include "platform/linux/terminal/picture/terminal_palette.h"
#include "platform/linux/terminal/picture/terminal_palette.h"

namespace tavik::platform {
namespace {

struct Image {
    int column = 0, row = 0, width = 0, height = 0;
    bool transparent = false;  // zeros leave the pixels as they were
    long painted = 0;
};

// The terminal's pixels as 0xRRGGBB, painted by the images in the bytes.
class PixelTerminal {
public:
    explicit PixelTerminal(TerminalPixels t)
        : t_(t), pixels_(static_cast<std::size_t>(t.columns * t.cellWidth) * t.rows * t.cellHeight, 0x123456) {}

    std::vector<Image> feed(const std::string& bytes) {
        std::vector<Image> images;
        for (std::size_t at = 0; at < bytes.size();) {
            Image image;
            const std::size_t move = bytes.find('H', at);
            EXPECT_EQ(bytes.substr(at, 2), "\x1b[");
            EXPECT_EQ(std::sscanf(bytes.c_str() + at + 2, "%d;%d", &image.row, &image.column), 2);
            const std::size_t end = bytes.find("\x1b\\", move);
            if (move == std::string::npos || end == std::string::npos) {
                ADD_FAILURE() << "no image at " << at;
                break;
            }
            std::string sixel = bytes.substr(move + 1, end + 2 - move - 1);
            int aspect = -1, zeros = -1;
            EXPECT_EQ(std::sscanf(sixel.c_str(), "\x1bP%d;%dq", &aspect, &zeros), 2) << sixel.substr(0, 12);
            image.transparent = zeros == 1;
            unsigned char *pixels = nullptr, *palette = nullptr;
            int colours = 0;
            const auto status = sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                                 static_cast<int>(sixel.size()), &pixels, &image.width,
                                                 &image.height, &palette, &colours, nullptr);
            EXPECT_TRUE(SIXEL_SUCCEEDED(status));
            if (SIXEL_SUCCEEDED(status)) paste(image, pixels, palette, colours);
            std::free(pixels);
            std::free(palette);
            images.push_back(image);
            at = end + 2;
        }
        return images;
    }

    Rgb24 at(int x, int y) const { return pixels_[y * t_.columns * t_.cellWidth + x]; }

private:
    // libsixel decodes a pixel no sixel set as an index past the palette.
    void paste(Image& image, const unsigned char* pixels, const unsigned char* palette, int colours) {
        const int left = (image.column - 1) * t_.cellWidth, top = (image.row - 1) * t_.cellHeight;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const int index = pixels[y * image.width + x];
                if (index >= colours) {
                    ASSERT_TRUE(image.transparent) << "a pixel left to the terminal's background";
                    continue;
                }
                ++image.painted;
                const unsigned char* c = palette + 3 * index;
                ASSERT_LT(left + x, t_.columns * t_.cellWidth);
                ASSERT_LT(top + y, t_.rows * t_.cellHeight);
                pixels_[(top + y) * t_.columns * t_.cellWidth + left + x] = c[0] << 16 | c[1] << 8 | c[2];
            }
    }

    TerminalPixels t_;
    std::vector<Rgb24> pixels_;
};

bool Near(Rgb24 shown, std::uint32_t want) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(shown >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF)) > 2) return false;
    return true;
}

struct SixelPictureTest : ::testing::Test {
    SixelPictureTest() {
        video.mode = DisplayMode::Graphics640;
        video.width = 640, video.height = 480;
        video.palette[4] = {42, 0, 0};
        video.palette[14] = {63, 63, 21};
        for (int x = 0; x < 640; ++x) video.pixels[200 * 640 + x] = 4;
        for (int y = 0; y < 480; ++y) video.pixels[y * 640 + 320] = 14;
    }

    // The terminal shows the picture resampled to the area, wherever the images reached, to the
    // precision of sixel colours (per cent).
    void expectShows(const PixelTerminal& t, TerminalPixels shape) {
        const PixelRect area = SixelArea(shape);
        std::vector<std::uint8_t> want;
        ResamplePicture(video, area.w, area.h, want);
        int wrong = 0;
        for (int y = 0; y < area.h; ++y)
            for (int x = 0; x < area.w; ++x)
                if (!Near(t.at(area.x + x, area.y + y), Rgb24Of(video.palette[want[y * area.w + x]])) && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " shows " << t.at(area.x + x, area.y + y)
                                  << " for " << Rgb24Of(video.palette[want[y * area.w + x]]);
        EXPECT_EQ(wrong, 0);
    }

    VideoMemory video;
    SixelPicture sixel;
};

TEST_F(SixelPictureTest, TheWholePictureFirstThenOnlyThePixelsThatChanged) {
    // 100x40 cells of 9x18: 900x720 pixels, the picture 900x675 from row 1 (pixel 18, not 22).
    const TerminalPixels shape{100, 40, 9, 18};
    EXPECT_EQ(SixelArea(shape), (PixelRect{0, 18, 900, 675}));
    PixelTerminal terminal(shape);
    const auto first = terminal.feed(sixel.update(video, shape));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].column, 1);
    EXPECT_EQ(first[0].row, 2);
    EXPECT_EQ(first[0].width, 900);
    EXPECT_EQ(first[0].height, 678);  // whole bands of six, the last from the border
    EXPECT_FALSE(first[0].transparent);
    expectShows(terminal, shape);

    EXPECT_EQ(sixel.update(video, shape), "");

    // A dot near the top left, a short line lower down: one image from the dot's cell to the
    // line's, painting only the pixels that changed.
    std::vector<std::uint8_t> before, after;
    ResamplePicture(video, 900, 675, before);
    video.pixels[10 * 640 + 10] = 14;
    for (int x = 500; x < 520; ++x) video.pixels[400 * 640 + x] = 4;
    ResamplePicture(video, 900, 675, after);
    long differ = 0;
    for (std::size_t i = 0; i < after.size(); ++i) differ += after[i] != before[i];
    const auto changed = terminal.feed(sixel.update(video, shape));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_TRUE(changed[0].transparent);
    EXPECT_EQ(changed[0].row, 2);     // the dot's y, 10 * 675 / 480, in the first row of cells
    EXPECT_EQ(changed[0].column, 2);  // its x, 10 * 900 / 640, in the second column
    EXPECT_EQ(changed[0].painted, differ);
    expectShows(terminal, shape);
}

TEST_F(SixelPictureTest, APaletteOrShapeChangeSendsTheWholePictureAgain) {
    const TerminalPixels shape{80, 30, 8, 16};
    PixelTerminal terminal(shape);
    terminal.feed(sixel.update(video, shape));
    video.palette[4] = {0, 0, 63};
    const auto repainted = terminal.feed(sixel.update(video, shape));
    ASSERT_EQ(repainted.size(), 1u);
    EXPECT_EQ(repainted[0].width, 640);
    expectShows(terminal, shape);

    const TerminalPixels smaller{40, 15, 8, 16};  // 320x240: half size, by blocks
    PixelTerminal small(smaller);
    const auto whole = small.feed(sixel.update(video, smaller));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].width, 320);
    expectShows(small, smaller);

    sixel.forget();
    EXPECT_NE(sixel.update(video, smaller), "");
}

}  // namespace
}  // namespace tavik::platform
