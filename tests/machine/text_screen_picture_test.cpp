// The text screen as the adapter draws it into a picture: each cell's glyph in its colours, and
// the blinking characters shown for one half of the blink and only their background in the other.
#include <gtest/gtest.h>

#include "machine/fonts.h"
#include "machine/text_screen_picture.h"

namespace tavik::machine {
namespace {

using std::chrono::milliseconds;

// The colour number of pixel (x, y) of cell (row, column), all 1-based cells, 0-based pixels.
std::uint8_t At(VideoMemory& picture, int row, int column, int x, int y) {
    return picture.pixels[((row - 1) * kTextCellHeight + y) * kTextPictureWidth + (column - 1) * kTextCellWidth + x];
}

// Whether the cell shows its glyph in `fg` on `bg`, pixel for pixel.
bool Shows(VideoMemory& picture, int row, int column, std::uint8_t ch, std::uint8_t fg, std::uint8_t bg) {
    const font::Glyph16& glyph = font::Glyph8x16(ch);
    for (int y = 0; y < kTextCellHeight; ++y)
        for (int x = 0; x < kTextCellWidth; ++x)
            if (At(picture, row, column, x, y) != (glyph[y] & (0x80 >> x) ? fg : bg)) return false;
    return true;
}

VideoMemory Screen(std::initializer_list<std::tuple<int, int, TextCell>> cells) {
    VideoMemory text;
    for (const auto& [row, column, cell] : cells) text.cell(row, column) = cell;
    return text;
}

TEST(TextScreenPicture, CellsInTheirColoursAndTheBlinkingOnesBlinking) {
    // 'M' dark grey on black; 'O' blinking red on blue, in the last cell; a blank on blue.
    const VideoMemory text = Screen({{3, 1, {'M', 0x08}}, {25, 80, {'O', 0x9C}}, {3, 2, {' ', 0x10}}});
    TextScreenPicture screen;
    const SteadyTime start{milliseconds(1000)};
    screen.draw(text, start);
    VideoMemory& picture = screen.picture();
    EXPECT_EQ(picture.width, kTextPictureWidth);
    EXPECT_EQ(picture.height, kTextPictureHeight);
    EXPECT_TRUE(Shows(picture, 3, 1, 'M', 8, 0));
    EXPECT_TRUE(Shows(picture, 25, 80, 'O', 12, 1));
    EXPECT_TRUE(Shows(picture, 3, 2, ' ', 7, 1));
    EXPECT_FALSE(screen.blank());

    // The blink's halves: nothing changes within one, the character goes at the next and comes back.
    const struct {
        SteadyTime now;
        bool changes, shown;
    } steps[] = {
        {start + kBlinkHalf - milliseconds(1), false, true},
        {start + kBlinkHalf, true, false},
        {start + 2 * kBlinkHalf - milliseconds(1), false, false},
        {start + 2 * kBlinkHalf + milliseconds(5), true, true},
        {start + 5 * kBlinkHalf, true, false},
    };
    for (const auto& step : steps) {
        picture.damage.clear();
        const auto at = (step.now - start) / milliseconds(1);
        EXPECT_EQ(screen.blink(step.now), step.changes) << at << " ms";
        EXPECT_EQ(Shows(picture, 25, 80, 'O', 12, 1), step.shown) << at << " ms";
        EXPECT_TRUE(step.shown || Shows(picture, 25, 80, 'O', 1, 1)) << at << " ms: not the background";
        EXPECT_TRUE(Shows(picture, 3, 1, 'M', 8, 0)) << at << " ms";
        EXPECT_EQ(picture.damage.top() < picture.damage.bottom(), step.changes) << at << " ms";
    }
    EXPECT_EQ(screen.nextBlink(start + kBlinkHalf / 2), start + kBlinkHalf);
    EXPECT_EQ(screen.nextBlink(start + kBlinkHalf), start + 2 * kBlinkHalf);
}

TEST(TextScreenPicture, WithoutABlinkingCellNothingBlinks) {
    TextScreenPicture screen;
    screen.draw(Screen({{1, 1, {'A', 0x1F}}}), SteadyTime{});
    EXPECT_FALSE(screen.blink(SteadyTime{} + 3 * kBlinkHalf));
    EXPECT_EQ(screen.nextBlink(SteadyTime{}), SteadyTime::max());
    EXPECT_TRUE(Shows(screen.picture(), 1, 1, 'A', 15, 1));
}

TEST(TextScreenPicture, BlankOnlyWithNothingToSee) {
    TextScreenPicture screen;
    screen.draw(VideoMemory{}, SteadyTime{});
    EXPECT_TRUE(screen.blank());
    screen.draw(Screen({{12, 40, {'.', 0x07}}}), SteadyTime{});
    EXPECT_FALSE(screen.blank());
    screen.draw(Screen({{12, 40, {' ', 0x40}}}), SteadyTime{});
    EXPECT_FALSE(screen.blank()) << "a coloured background is seen";
    screen.draw(VideoMemory{}, SteadyTime{});
    EXPECT_TRUE(screen.blank()) << "drawn afresh";
}

}  // namespace
}  // namespace tavik::machine
