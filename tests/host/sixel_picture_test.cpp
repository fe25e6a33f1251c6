// Sixel images of the picture, decoded again by libsixel and pasted where the cursor moves put
// them: the terminal's pixels must show the picture resampled to its area, and later updates
// must send only the bands of cell rows that changed.
#include "platform/host/sixel_picture.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/picture_blocks.h"
#include "platform/host/terminal_palette.h"
#include "platform/palette_convert.h"

namespace tavik::platform {
namespace {

struct Image {
    int column = 0, row = 0, width = 0, height = 0;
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
            unsigned char *pixels = nullptr, *palette = nullptr;
            int colours = 0;
            const auto status = sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                                 static_cast<int>(sixel.size()), &pixels, &image.width,
                                                 &image.height, &palette, &colours, nullptr);
            EXPECT_TRUE(SIXEL_SUCCEEDED(status));
            if (SIXEL_SUCCEEDED(status)) paste(image, pixels, palette);
            std::free(pixels);
            std::free(palette);
            images.push_back(image);
            at = end + 2;
        }
        return images;
    }

    Rgb24 at(int x, int y) const { return pixels_[y * t_.columns * t_.cellWidth + x]; }

private:
    void paste(const Image& image, const unsigned char* pixels, const unsigned char* palette) {
        const int left = (image.column - 1) * t_.cellWidth, top = (image.row - 1) * t_.cellHeight;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const unsigned char* c = palette + 3 * pixels[y * image.width + x];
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
                if (!Near(t.at(area.x + x, area.y + y), ArgbOf(video.palette[want[y * area.w + x]])) && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " shows " << t.at(area.x + x, area.y + y)
                                  << " for " << (ArgbOf(video.palette[want[y * area.w + x]]) & 0xFFFFFF);
        EXPECT_EQ(wrong, 0);
    }

    VideoMemory video;
    SixelPicture sixel;
};

TEST_F(SixelPictureTest, TheWholePictureFirstThenOnlyTheBandsThatChanged) {
    // 100x40 cells of 10x20: 1000x800 pixels, the picture 1000x750 from row 1 (pixel 20, not 25).
    const TerminalPixels shape{100, 40, 10, 20};
    EXPECT_EQ(SixelArea(shape), (PixelRect{0, 20, 1000, 750}));
    PixelTerminal terminal(shape);
    const auto first = terminal.feed(sixel.update(video, shape));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].column, 1);
    EXPECT_EQ(first[0].row, 2);
    EXPECT_EQ(first[0].width, 1000);
    EXPECT_GE(first[0].height, 750);
    expectShows(terminal, shape);

    EXPECT_EQ(sixel.update(video, shape), "");

    // A dot near the top left, a short line lower down: two images, each a band of cell rows cut
    // to the cells that changed.
    video.pixels[10 * 640 + 10] = 14;
    for (int x = 500; x < 520; ++x) video.pixels[400 * 640 + x] = 4;
    const auto changed = terminal.feed(sixel.update(video, shape));
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].row, 2);
    EXPECT_EQ(changed[0].column, 2);  // the dot's x, 10 * 1000 / 640, in the second column of cells
    EXPECT_LE(changed[0].width, 30);
    EXPECT_LE(changed[0].height, 24);  // one cell row, in whole six-pixel bands
    EXPECT_GT(changed[1].column, 70);
    EXPECT_LE(changed[1].width, 50);
    EXPECT_LE(changed[1].height, 24);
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
