/*
 * Renders the text cells into a 640x400 picture of colour numbers and keeps it blinking. draw()
 * copies the cells and palette and fixes which half of the blink is shown; blink() then redraws
 * from that copy, so later changes to the source appear only at the next draw().
 */
#include "machine/text_screen_picture.h"

#include <algorithm>

#include "machine/fonts.h"

namespace tavik::machine {
namespace {

constexpr std::uint8_t kBlink = 0x80;

}  // namespace

void DrawTextCells(const VideoMemory& video, bool blinkingShown, std::uint8_t* pixels) {
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column) {
            const TextCell cell = video.cell(row + 1, column + 1);
            const font::Glyph16& glyph = font::Glyph8x16(cell.ch);
            // Attribute 0x9E splits into blink, background 1 and foreground 14; the mask 7 keeps
            // the blink bit out of the background.
            const std::uint8_t bg = cell.attr >> 4 & 7;
            const std::uint8_t fg = (cell.attr & kBlink) && !blinkingShown ? bg : cell.attr & 15;
            for (int y = 0; y < kTextCellHeight; ++y) {
                std::uint8_t* line = pixels + (row * kTextCellHeight + y) * kTextPictureWidth + column * kTextCellWidth;
                for (int x = 0; x < kTextCellWidth; ++x) line[x] = glyph[y] & (0x80 >> x) ? fg : bg;
            }
        }
}

bool AnyCellBlinks(const VideoMemory& video) {
    return std::any_of(video.cells.begin(), video.cells.end(), [](TextCell c) { return (c.attr & kBlink) != 0; });
}

void TextScreenPicture::draw(const VideoMemory& text, SteadyTime now) {
    // The epoch is set by the first draw only, so frequent redraws do not restart the blink and
    // hold its characters visible.
    if (!started_) epoch_ = now, started_ = true;
    cells_.cells = text.cells;
    picture_.palette = text.palette;
    blinks_ = AnyCellBlinks(text);
    shown_ = shownAt(now);
    render();
    // The pixel array has room for 480 rows, so only the 400 in use are tested.
    const std::size_t size = static_cast<std::size_t>(kTextPictureWidth) * kTextPictureHeight;
    blank_ = std::all_of(picture_.pixels.begin(), picture_.pixels.begin() + size, [](std::uint8_t p) { return p == 0; });
}

bool TextScreenPicture::blink(SteadyTime now) {
    if (!blinks_ || shownAt(now) == shown_) return false;
    // There are just two states, so one flip is right however many halves have passed since the
    // last call.
    shown_ = !shown_;
    render();
    return true;
}

SteadyTime TextScreenPicture::nextBlink(SteadyTime now) const {
    if (!blinks_) return SteadyTime::max();
    // Whole halves elapsed, rounded down: 300 ms after the epoch that is 1, so the next change
    // falls at two halves, about 457 ms. Exactly on a boundary, the result is the following one.
    const auto halves = (now - epoch_) / kBlinkHalf;
    return epoch_ + (halves + 1) * kBlinkHalf;
}

bool TextScreenPicture::shownAt(SteadyTime now) const { return (now - epoch_) / kBlinkHalf % 2 == 0; }

void TextScreenPicture::render() {
    picture_.mode = DisplayMode::Text;
    picture_.width = kTextPictureWidth;
    picture_.height = kTextPictureHeight;
    DrawTextCells(cells_, shown_, picture_.pixels.data());
    picture_.damage.markAll();
}

}  // namespace tavik::machine
