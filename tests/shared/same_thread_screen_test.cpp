// The screen of a host of one thread: a frame presented at once when one is due, with the one
// before it while that is what the screen shows.
#include "platform/shared/same_thread_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

using namespace std::chrono_literals;

class LogPresenter final : public Presenter {
public:
    explicit LogPresenter(std::vector<std::string>& log) : log_(log) {}
    bool open(std::string&) override {
        log_.push_back("open");
        return true;
    }
    void present(const Frame& frame, const Frame* before) override {
        log_.push_back("present " + std::to_string(frame.pixels[0]) + " after " +
                       (before ? std::to_string(before->pixels[0]) : std::string("nothing")));
        EXPECT_TRUE(!before || before->serial < frame.serial);
    }
    void pump(std::chrono::milliseconds) override {}
    ScreenSize size() const override { return {640, 480, 10ms}; }
    void close() override { log_.push_back("close"); }

private:
    std::vector<std::string>& log_;
};

TEST(SameThreadScreen, AFrameAfterAChangeAtMostOnceARefreshWithTheOneBefore) {
    std::vector<std::string> log;
    SameThreadScreen screen(std::make_unique<LogPresenter>(log));
    VideoMemory video;
    video.mode = DisplayMode::Graphics640;
    video.width = 640, video.height = 480;
    const SteadyTime t0 = std::chrono::steady_clock::now();

    screen.markChanged();
    screen.offer(video, t0);  // closed: nothing
    EXPECT_EQ(screen.nextOffer(), SteadyTime::max());
    std::string why;
    ASSERT_TRUE(screen.open(why));
    screen.offer(video, t0);  // the first is due at once
    video.pixels[0] = 1;
    video.damage.markPoint(0, 0);
    screen.markChanged();
    EXPECT_EQ(screen.nextOffer(), t0 + 10ms);
    screen.offer(video, t0 + 5ms);  // within the refresh: later
    screen.offer(video, t0 + 10ms);
    screen.offer(video, t0 + 30ms);  // nothing changed
    EXPECT_EQ(screen.nextOffer(), SteadyTime::max());

    // Open again, the screen shows nothing of before.
    screen.close();
    ASSERT_TRUE(screen.open(why));
    screen.offer(video, t0 + 40ms);
    EXPECT_EQ(log, (std::vector<std::string>{"open", "present 0 after nothing", "present 1 after 0", "close", "open",
                                             "present 1 after nothing"}));
}

}  // namespace
}  // namespace tavik::platform
