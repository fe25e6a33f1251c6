// What the page's canvas is sent over the real show, from the intro to the end of the first pass
// of the cycle: each frame filled from the services' damage and presented at once, as on the
// page; the page draws what was put at its next display frame (here after every second put, the
// rows from the first to the last put since), and then its canvas is the whole picture drawn
// afresh, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "machine/colour_level.h"
#include "platform/shared/same_thread_screen.h"
#include "platform/web/canvas_presenter.h"
#include "show/driver.h"
#include "tools/cycle_recording.h"

namespace tavik::platform {

using namespace machine;
namespace {

using namespace std::chrono_literals;

class DisplayedPage final : public Page {
public:
    void wait(double) override {}
    void put(Layer, const std::uint32_t* pixels, int width, int height, const std::vector<PixelRect>& rects) override {
        if (width != width_ || height != height_) canvas_.assign(static_cast<std::size_t>(width) * height, 0);
        width_ = width, height_ = height, pixels_ = pixels;
        for (const PixelRect& r : rects) {
            top_ = std::min(top_, r.y), bottom_ = std::max(bottom_, r.y + r.h);
            sentRows_ += r.h;
        }
    }
    // The display's frame: the rows put since the last, as the pixels are now.
    void drawFrame() {
        for (int y = top_; y < bottom_; ++y)
            std::copy_n(pixels_ + y * width_, width_, canvas_.begin() + y * width_);
        top_ = height_, bottom_ = 0;
    }
    void showBlinkLayer(bool) override {}
    void textLines(const std::string&) override {}
    void bell() override {}
    void output(const std::string&) override {}

    std::vector<std::uint32_t> canvas_;
    int width_ = 0, height_ = 0, top_ = kMaxHeight, bottom_ = 0;
    const std::uint32_t* pixels_ = nullptr;
    long long sentRows_ = 0;
};

std::vector<std::uint32_t> Afresh(const VideoMemory& video) {
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(video.width) * video.height);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const Rgb6 c = video.palette[video.pixels[i]];
        picture[i] = 0xFF000000 | std::uint32_t{Level8(c.b)} << 16 | std::uint32_t{Level8(c.g)} << 8 | Level8(c.r);
    }
    return picture;
}

TEST(CanvasCycle, WhatThePageDrawsIsTheWholePictureAtEveryDisplayFrame) {
    const tools::CycleRecording recording = tools::CycleRecording::Record(ShowDriver, 0s, 23s);
    ASSERT_GT(recording.size(), 1000u);
    DisplayedPage page;
    SameThreadScreen screen(std::make_unique<CanvasPresenter>(page));
    std::string why;
    ASSERT_TRUE(screen.open(why));
    auto video = std::make_unique<VideoMemory>();
    SteadyTime now{};
    long wrong = 0, frames = 0, intro = 0;
    std::size_t firstWrong = 0;
    for (std::size_t i = 0; i < recording.size(); ++i) {
        recording.apply(i, *video);
        screen.markChanged();
        screen.offer(*video, now += 1s);
        if (i % 2 == 1 || i + 1 == recording.size()) {
            page.drawFrame();
            ++frames;
            if (video->width == 320) ++intro;
            if (page.canvas_ != Afresh(*video)) {
                if (wrong == 0) firstWrong = i;
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "first at frame " << firstWrong << " of " << frames;
    EXPECT_GT(intro, 0);
    // Fewer rows than whole pictures.
    EXPECT_LT(page.sentRows_, static_cast<long long>(recording.size()) * 480);
}

}  // namespace
}  // namespace tavik::platform
