// The text screen as the adapter shows it, for a screen of pictures: 80x25 cells of the 8x16
// font, 640x400 pixels, each pixel its cell's foreground or background colour number (0..15).
// Blinking characters are shown for half of the blink and their background for the other half,
// 16 of the adapter's 70 Hz frames each.
#pragma once

#include <chrono>
#include <cstdint>

#include "machine/host_clock.h"
#include "machine/video_memory.h"

namespace tavik::machine {

inline constexpr int kTextCellWidth = 8, kTextCellHeight = 16;
inline constexpr int kTextPictureWidth = kTextColumns * kTextCellWidth;
inline constexpr int kTextPictureHeight = kTextRows * kTextCellHeight;
inline constexpr std::chrono::nanoseconds kBlinkHalf{16 * 1'000'000'000LL / 70};

// `video`'s cells into `pixels` (kTextPictureWidth a row); `blinkingShown`: the blinking
// characters drawn, else only their background.
void DrawTextCells(const VideoMemory& video, bool blinkingShown, std::uint8_t* pixels);
bool AnyCellBlinks(const VideoMemory& video);

// The text screen kept as a picture, blinking as time goes on. One thread.
class TextScreenPicture {
public:
    // `text`'s cells and palette drawn afresh; the blink's phase is `now`'s.
    void draw(const VideoMemory& text, SteadyTime now);
    // The blink's other half drawn when `now` has reached it: true when the picture changed.
    bool blink(SteadyTime now);
    // When blink() next changes the picture; never when no cell blinks.
    SteadyTime nextBlink(SteadyTime now) const;
    // Nothing on it but blanks on black.
    bool blank() const { return blank_; }
    // The picture in text mode's geometry (width 640, height 400), its damage marked where drawn.
    VideoMemory& picture() { return picture_; }

private:
    bool shownAt(SteadyTime now) const;
    void render();

    VideoMemory cells_;  // the text screen drawn, kept for the blink
    VideoMemory picture_;
    SteadyTime epoch_{};  // the blink's start: characters shown from here for one half
    bool started_ = false;
    bool blinks_ = false;
    bool shown_ = true;
    bool blank_ = true;
};

}  // namespace tavik::machine
