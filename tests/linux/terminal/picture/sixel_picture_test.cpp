// Sixel images of the picture, decoded by libsixel (a decoder of its own, not ours) and pasted
// where the cursor moves put them: the terminal's pixels must show the picture in its area and
// black around it; every image must cover whole cells, paint every pixel it covers and be whole
// bands of six high, and later updates must cover little more than the cells that changed.
#include "platform/linux/terminal/picture/sixel_picture.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <string>
#include <vector>

#include "platform/linux/terminal/picture/picture_blocks.h"
#include "platform/linux/terminal/picture/terminal_palette.h"

namespace tavik::platform {

using namespace machine;
namespace {

struct Image {
    int column = 0, row = 0, width = 0, height = 0;  // as declared in its raster attributes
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
            EXPECT_EQ(std::sscanf(sixel.c_str(), "\x1bP0;1;0q\"1;1;%d;%d", &image.width, &image.height), 2)
                << sixel.substr(0, 20);
            unsigned char *pixels = nullptr, *palette = nullptr;
            int colours = 0, width = 0, height = 0;
            const auto status = sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                                 static_cast<int>(sixel.size()), &pixels, &width, &height,
                                                 &palette, &colours, nullptr);
            EXPECT_TRUE(SIXEL_SUCCEEDED(status));
            EXPECT_EQ(width, image.width);
            EXPECT_EQ(height, image.height);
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
                ASSERT_LT(index, colours) << "pixel " << x << "," << y << " left to the terminal";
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

TEST(SixelArea, WholeMultiplesOfThePictureWhereTheyFitElseTheLargest43Area) {
    struct Case {
        TerminalPixels block;
        PixelRect area;
    } cases[] = {
        // 1280x1003 (160x59 cells of 8x17): twice, 1280x960, from row 1 (21 down to 17).
        {{160, 59, 8, 17}, {0, 17, 1280, 960}},
        // 1280x944: 960 rows do not fit, so once, from (320, 232) down to row 14's corner.
        {{160, 59, 8, 16}, {320, 224, 640, 480}},
        // 960x767 (xterm's 6x13): once, from (160, 143) to the corner (156, 143).
        {{160, 59, 6, 13}, {156, 143, 640, 480}},
        // 2000x1200: three times would be too tall, so twice, not the largest 4:3 area 1600x1200.
        {{200, 60, 10, 20}, {360, 120, 1280, 960}},
        // 640x384, below 640x480: the largest 4:3 area, 512x384, by blocks.
        {{80, 24, 8, 16}, {64, 0, 512, 384}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SixelArea(c.block), c.area) << c.block.columns << "x" << c.block.rows << " of " << c.block.cellWidth
                                              << "x" << c.block.cellHeight;
}

TEST(SixelArea, ChangedCellsAreJoinedIntoFewRectangles) {
    struct Case {
        const char* name;
        std::vector<const char*> rows;  // '#' changed
        int gap;
        std::vector<CellRect> want;
    } cases[] = {
        {"nothing", {"....", "...."}, 2, {}},
        {"one cell", {"....", "..#."}, 2, {{2, 1, 1, 1}}},
        {"a gap of two joined, of three not", {"#..#...#"}, 2, {{0, 0, 4, 1}, {7, 0, 1, 1}}},
        {"the same columns down", {".##.", ".##.", ".##."}, 0, {{1, 0, 2, 3}}},
        {"other columns below start anew", {".##.", "..#.", "..#."}, 0, {{1, 0, 2, 1}, {2, 1, 1, 2}}},
        {"two apart in a row, each down", {"#..#", "#..#"}, 1, {{0, 0, 1, 2}, {3, 0, 1, 2}}},
    };
    for (const Case& c : cases) {
        const int columns = static_cast<int>(std::string(c.rows[0]).size());
        std::vector<bool> changed;
        for (const char* row : c.rows)
            for (const char* at = row; *at; ++at) changed.push_back(*at == '#');
        std::vector<CellRect> got = ChangedRectangles(changed, columns, c.gap);
        auto order = [](const CellRect& a, const CellRect& b) {
            return std::tie(a.row, a.column) < std::tie(b.row, b.column);
        };
        std::sort(got.begin(), got.end(), order);
        EXPECT_EQ(got, c.want) << c.name;
    }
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

    // The block shows the picture resampled to the area, to the precision of sixel colours (per
    // cent), and black around it.
    void expectShows(const PixelTerminal& t, TerminalPixels block) {
        const PixelRect area = SixelArea(block);
        std::vector<std::uint8_t> want;
        ResamplePicture(video, area.w, area.h, want);
        int wrong = 0;
        for (int y = 0; y < block.rows * block.cellHeight; ++y)
            for (int x = 0; x < block.columns * block.cellWidth; ++x) {
                const bool inside = x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
                const Rgb24 expected =
                    inside ? Rgb24Of(video.palette[want[(y - area.y) * area.w + x - area.x]]) : 0;
                if (!Near(t.at(x, y), expected) && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " shows " << t.at(x, y) << " for "
                                  << expected;
            }
        EXPECT_EQ(wrong, 0);
    }

    Frame video;
    SixelPicture sixel;
};

TEST_F(SixelPictureTest, TheWholeBlockFirstThenWholeCellsAndBandsOverTheChanges) {
    // 100x40 cells of 9x16: 900x640 pixels, the picture 640x480 from (126, 80), a cell's corner.
    const TerminalPixels block{100, 40, 9, 16};
    EXPECT_EQ(SixelArea(block), (PixelRect{126, 80, 640, 480}));
    PixelTerminal terminal(block);
    // The whole block in bands of six cell rows (two band-whole groups of three), the last cut at
    // the block's end.
    const auto first = terminal.feed(sixel.update(video, nullptr, block));
    ASSERT_EQ(first.size(), 7u);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].column, 1);
        EXPECT_EQ(first[i].row, 1 + 6 * static_cast<int>(i));
        EXPECT_EQ(first[i].width, 900);
        EXPECT_EQ(first[i].height, i + 1 < first.size() ? 96 : 640 - 6 * 96);
    }
    expectShows(terminal, block);

    EXPECT_EQ(sixel.update(video, nullptr, block), "");

    // A dot near the top left, a short line lower down, a dot at the bottom right.
    video.pixels[10 * 640 + 10] = 14;
    for (int x = 500; x < 520; ++x) video.pixels[400 * 640 + x] = 4;
    video.pixels[479 * 640 + 639] = 14;
    long covered = 0;
    for (const Image& image : terminal.feed(sixel.update(video, nullptr, block))) {
        // Cells of 16 rows: three a band-whole group (48 rows), the last group cut at the block's end.
        EXPECT_EQ(image.width % 9, 0);
        EXPECT_EQ((image.row - 1) % 3, 0);
        EXPECT_TRUE(image.height == 48 || (image.row - 1) * 16 + image.height == 640) << image.height;
        covered += static_cast<long>(image.width) * image.height;
    }
    EXPECT_LE(covered, 3 * 4 * 9 * 48);
    expectShows(terminal, block);
}

TEST_F(SixelPictureTest, TwiceTheSizeWhereItFitsAndWholeAgainAfterAPaletteOrShapeChange) {
    const TerminalPixels block{160, 59, 8, 17};
    PixelTerminal terminal(block);
    terminal.feed(sixel.update(video, nullptr, block));
    expectShows(terminal, block);
    // Crisp: each picture pixel two by two.
    EXPECT_TRUE(Near(terminal.at(600, 17 + 2 * 200), 0xAA0000) && Near(terminal.at(601, 17 + 2 * 200 + 1), 0xAA0000));
    EXPECT_TRUE(Near(terminal.at(641, 17 + 2 * 199 + 1), 0xFFFF55) && Near(terminal.at(639, 17 + 2 * 100), 0));
    EXPECT_TRUE(Near(terminal.at(600, 17 + 2 * 200 + 2), 0) && Near(terminal.at(600, 17 + 2 * 200 - 1), 0));
    video.palette[4] = {0, 0, 63};
    const auto repainted = terminal.feed(sixel.update(video, nullptr, block));
    ASSERT_EQ(repainted.size(), 10u);  // bands of six rows of 17 pixels
    for (const Image& band : repainted) EXPECT_EQ(band.width, 1280);
    expectShows(terminal, block);

    const TerminalPixels smaller{40, 15, 8, 16};  // 320x240: half size, by blocks
    PixelTerminal small(smaller);
    const auto whole = small.feed(sixel.update(video, nullptr, smaller));
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[0].width, 320);
    expectShows(small, smaller);

    sixel.forget();
    EXPECT_NE(sixel.update(video, nullptr, smaller), "");
}

// Only the tiles said to have changed are sampled again: none costs nothing, and a change in
// them is sent; the terminal then shows the picture.
TEST_F(SixelPictureTest, OnlyTheChangedTilesAreSampledAgain) {
    const TerminalPixels block{100, 40, 9, 16};
    PixelTerminal terminal(block);
    terminal.feed(sixel.update(video, nullptr, block));
    Damage none;
    EXPECT_EQ(sixel.update(video, &none, block), "");
    video.pixels[10 * 640 + 10] = 14;
    video.pixels[300 * 640 + 500] = 4;
    Damage changed;
    changed.markPoint(10, 10);
    changed.markPoint(500, 300);
    const std::string bytes = sixel.update(video, &changed, block);
    EXPECT_NE(bytes, "");
    terminal.feed(bytes);
    expectShows(terminal, block);
}

}  // namespace
}  // namespace tavik::platform
