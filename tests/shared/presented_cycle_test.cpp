// What a window is sent over the real show, from the intro to the end of the first pass of the
// cycle: each frame handed over as the host does it (filled from the services' damage, frames
// not yet taken dropped for the newer), drawn by the scaler, and only the rectangles it reports
// copied to a "screen"; at the end of every frame presented the screen is the whole picture
// drawn afresh, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "machine/colour_level.h"
#include "platform/shared/picture_scaler.h"
#include "platform/shared/screen_handover.h"
#include "platform/shared/wakeup.h"
#include "show/driver.h"
#include "tools/cycle_recording.h"

namespace tavik::platform {

using namespace machine;
namespace {

using namespace std::chrono_literals;

// An uneven scale, with a border: 640 columns on 704, 480 rows on 528, in a 760-wide surface.
constexpr int kWidth = 760, kHeight = 528;

std::array<std::uint32_t, 256> ColoursOf(const Frame& frame) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb6 c = frame.palette[i];
        colours[i] = std::uint32_t{Level8(c.r)} << 16 | std::uint32_t{Level8(c.g)} << 8 | Level8(c.b);
    }
    return colours;
}

class SentPicture final : public Presenter {
public:
    SentPicture() : drawn_(kWidth * kHeight), screen_(kWidth * kHeight), fresh_(kWidth * kHeight) {
        scaler_.setSurface(drawn_.data(), kWidth, kHeight, kWidth * 4);
        reference_.setSurface(fresh_.data(), kWidth, kHeight, kWidth * 4);
    }
    bool open(std::string&) override { return true; }
    void present(const Frame& frame, const Frame* before) override {
        const auto colours = ColoursOf(frame);
        for (const PixelRect& r : scaler_.draw(frame, before, colours)) {
            for (int y = r.y; y < r.y + r.h; ++y)
                std::copy_n(drawn_.begin() + y * kWidth + r.x, r.w, screen_.begin() + y * kWidth + r.x);
            sentPixels_ += static_cast<long long>(r.w) * r.h;
        }
        reference_.forget();
        reference_.draw(frame, nullptr, colours);
        const std::lock_guard lock(mutex_);
        ++presented_;
        if (frame.width == 320) ++presented320_;
        if (screen_ != fresh_) {
            if (wrong_ == 0) firstWrong_ = frame.serial;
            ++wrong_;
        }
        lastSerial_ = frame.serial;
        changed_.notify_all();
    }
    void pump(std::chrono::milliseconds timeout) override { wakeup_.waitFor(timeout); }
    ScreenSize size() const override { return {kWidth, kHeight, 1ms}; }
    void close() override {}
    void wake() override { wakeup_.wake(); }

    bool waitForSerial(std::uint64_t serial) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 120s, [&] { return lastSerial_ == serial; });
    }

    // Read after the main thread has ended.
    long presented_ = 0, presented320_ = 0, wrong_ = 0;
    std::uint64_t firstWrong_ = 0, lastSerial_ = 0;
    long long sentPixels_ = 0;

private:
    PictureScaler scaler_, reference_;
    std::vector<std::uint32_t> drawn_, screen_, fresh_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Wakeup wakeup_;
};

TEST(PresentedCycle, WhatTheWindowIsSentIsTheWholePictureAtEveryFrame) {
    const tools::CycleRecording recording = tools::CycleRecording::Record(ShowDriver, 0s, 23s);
    ASSERT_GT(recording.size(), 1000u);

    auto owned = std::make_unique<SentPicture>();
    SentPicture& sent = *owned;
    ScreenHandover screen(std::move(owned));
    std::thread main([&] { screen.serve(); });
    std::string why;
    ASSERT_TRUE(screen.open(why));
    auto video = std::make_unique<VideoMemory>();
    SteadyTime now{};
    for (std::size_t i = 0; i < recording.size(); ++i) {
        recording.apply(i, *video);
        screen.markChanged();
        screen.offer(*video, now += 1s);
        // Every fourth frame waits to be presented; the others may be dropped for the next.
        if (i % 4 == 0) {
            ASSERT_TRUE(sent.waitForSerial(i + 1));
        }
    }
    ASSERT_TRUE(sent.waitForSerial(recording.size()));
    screen.stop();
    main.join();
    screen.shutDown();

    EXPECT_EQ(sent.wrong_, 0) << "first at frame " << sent.firstWrong_;
    EXPECT_GE(sent.presented_, static_cast<long>(recording.size() / 4));
    EXPECT_GT(sent.presented320_, 0) << "the intro";
    // Less than a whole picture a frame.
    EXPECT_LT(sent.sentPixels_, sent.presented_ * 704LL * 528);
}

}  // namespace
}  // namespace tavik::platform
