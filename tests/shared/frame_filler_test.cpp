// Frames filled from video memory's damage alone: over many pictures handed round several frames
// in a shuffled order (as the handover's do), each frame filled is video memory exactly, and its
// damage is what was marked since the frame filled before it.
#include "platform/shared/frame_filler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

void Layout(VideoMemory& video, DisplayMode mode) {
    video.mode = mode;
    video.width = mode == DisplayMode::Graphics320 ? 320 : 640;
    video.height = mode == DisplayMode::Graphics320 ? 200 : 480;
    video.pixels.fill(0);
    video.damage.markAll();
}

// A few marked rectangles of new pixels, or now and then a new palette entry or mode.
void Draw(VideoMemory& video, std::mt19937& random) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    if (pick(40) == 0) Layout(video, pick(2) ? DisplayMode::Graphics320 : DisplayMode::Graphics640);
    if (pick(10) == 0) {
        video.palette[pick(256)] = {static_cast<std::uint8_t>(pick(64)), 1, 2};
        video.damage.markAll();
    }
    for (int n = pick(4); n > 0; --n) {
        const int x0 = pick(video.width), y0 = pick(video.height);
        const int x1 = std::min(video.width - 1, x0 + pick(40)), y1 = std::min(video.height - 1, y0 + pick(20));
        const auto colour = static_cast<std::uint8_t>(1 + pick(255));
        for (int y = y0; y <= y1; ++y) std::fill(video.row(y) + x0, video.row(y) + x1 + 1, colour);
        video.damage.mark(x0, y0, x1, y1);
    }
}

TEST(FrameFiller, FillsEachFrameWithThePictureFromTheDamageAlone) {
    std::mt19937 random(26);
    auto video = std::make_unique<VideoMemory>();
    Layout(*video, DisplayMode::Graphics640);
    std::vector<std::unique_ptr<Frame>> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(std::make_unique<Frame>());
    FrameFiller filler;
    std::uint64_t lastSerial = 0;
    for (int picture = 0; picture < 2000; ++picture) {
        Draw(*video, random);
        const Damage marked = video->damage;
        // Mostly the frame free longest, as in the handover; sometimes any of them.
        std::rotate(frames.begin(), frames.begin() + 1, frames.end());
        if (random() % 5 == 0) std::swap(frames[0], frames[random() % frames.size()]);
        Frame& frame = *frames[0];
        filler.fill(frame, *video);
        SCOPED_TRACE(picture);
        ASSERT_GT(frame.serial, lastSerial);
        lastSerial = frame.serial;
        EXPECT_TRUE(video->damage.empty());
        EXPECT_EQ(frame.damage, marked);
        ASSERT_EQ(frame.mode, video->mode);
        ASSERT_EQ(frame.width, video->width);
        ASSERT_EQ(frame.height, video->height);
        ASSERT_TRUE(std::equal(frame.pixels.begin(), frame.pixels.begin() + frame.width * frame.height,
                               video->pixels.begin()));
        ASSERT_EQ(frame.palette, video->palette);
    }
}

// A frame that was changed by someone else carries a serial the filler did not give: all of it
// is copied again.
TEST(FrameFiller, CopiesAFrameItDoesNotKnowWhole) {
    auto video = std::make_unique<VideoMemory>();
    Layout(*video, DisplayMode::Graphics640);
    auto frame = std::make_unique<Frame>();
    FrameFiller filler;
    filler.fill(*frame, *video);
    video->pixels[5] = 9;  // not marked
    frame->serial = 0;
    filler.fill(*frame, *video);
    EXPECT_EQ(frame->pixels[5], 9);
}

}  // namespace
}  // namespace tavik::platform
