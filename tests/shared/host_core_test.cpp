// The back end that every host shares, over a screen and a host of the test's own: what each
// service call does to the screen, the host's text screen and the adapter pace, the keys taken
// and waited for, and a screen that does not open.
#include "platform/shared/host_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

class FakeScreen final : public Screen {
public:
    FakeScreen(Log& log, bool opens) : log_(log), opens_(opens) {}

    bool open(std::string& why) override {
        if (open_) return true;
        log_.push_back(opens_ ? "open" : "open refused");
        if (!opens_) why = "no display";
        open_ = opens_;
        return open_;
    }
    void close() override {
        if (open_) log_.push_back("close");
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    bool drawsOnTerminal() const override { return false; }
    void markChanged() override { changed_ = true; }
    void offer(VideoMemory& video, SteadyTime now) override {
        if (!open_ || !changed_ || now < next) return;
        log_.push_back(video.mode == DisplayMode::Text ? "text frame" : "frame");
        changed_ = false;
    }
    SteadyTime nextOffer() const override { return open_ && changed_ ? next : SteadyTime::max(); }

    SteadyTime next{};  // when a change can be taken

private:
    Log& log_;
    const bool opens_;
    bool open_ = false, changed_ = false;
};

// Real time stands still but for the pace's own sleeps, which move it on to where they asked.
class FakeTimer final : public PaceTimer {
public:
    SteadyTime now() override { return now_; }
    void sleepUntil(SteadyTime when) override {
        if (log) log->push_back("pace sleeps");
        now_ = std::max(now_, when);
    }
    Nanoseconds slept() const { return now_ - start_; }

    Log* log = nullptr;

private:
    const SteadyTime start_ = std::chrono::steady_clock::now();
    SteadyTime now_ = start_;
};

class TimerOf final : public PaceTimer {
public:
    explicit TimerOf(PaceTimer& timer) : timer_(timer) {}
    SteadyTime now() override { return timer_.now(); }
    void sleepUntil(SteadyTime when) override { timer_.sleepUntil(when); }

private:
    PaceTimer& timer_;
};

class TestHost final : public HostCore {
public:
    explicit TestHost(PaceTimer& timer, bool screenOpens = true, double speed = 1.0)
        : HostCore(std::make_unique<TimerOf>(timer), speed),
          screen(adoptScreen(std::make_unique<FakeScreen>(log, screenOpens))) {}

    Log log;
    FakeScreen& screen;
    std::deque<PcKey> hostKeys;   // read when the queue has none
    std::deque<PcKey> keysLater;  // one comes in each wait for a key
    std::vector<std::string> notices;
    std::string betterWhy;        // what screenRefused() makes of the reason
    int bells = 0;
    std::vector<std::pair<SteadyTime, bool>> sleeps;  // until when, and whether for a key
    VideoMemory* textOnScreen = nullptr;  // the text screen's picture, when the screen shows it

    KeyQueue& keys() { return keys_; }

    bool takeCloseRequest() override { return keys_.takeClose(); }
    void discardTypeAhead() override { keys_.clear(); }
    void bell() override { ++bells; }
    bool stdinIsConsole() override { return true; }
    bool stdoutIsConsole() override { return true; }
    std::optional<std::string> readInputLine() override { return std::nullopt; }
    void writeOutput(std::string_view) override {}
    void setSystemBreakHandling(bool) override {}

private:
    void drawText(bool clear) override {
        log.push_back(clear ? "text afresh" : "text");
        if (textOnScreen) screen.markChanged();
    }
    VideoMemory* textPicture() override { return textOnScreen; }
    void freezeText() override { log.push_back("text frozen"); }
    void screenRefused(std::string& why) override {
        if (!betterWhy.empty()) why = betterWhy;
    }
    void notice(const std::string& line) override { notices.push_back(line); }
    void checkHost() override {}
    void readHostKeys() override {
        if (hostKeys.empty()) return;
        keys_.push(hostKeys.front());
        hostKeys.pop_front();
    }
    void sleepUntil(SteadyTime end, bool forKey) override {
        sleeps.emplace_back(end, forKey);
        if (!forKey) return std::this_thread::sleep_until(end);
        if (keysLater.empty()) return;
        keys_.push(keysLater.front());
        keysLater.pop_front();
    }
};

// The 640x480 mode as the services lay it out before they switch.
void ToGraphics(TestHost& host) {
    host.video().mode = DisplayMode::Graphics640;
    host.switchMode(DisplayMode::Graphics640);
}

TEST(HostCore, TheModesBetweenTheTextScreenAndThePictureScreen) {
    FakeTimer timer;
    TestHost host(timer);
    EXPECT_TRUE(host.isStartupDisplay());
    host.textChanged();
    host.screenCleared();
    std::string why;
    EXPECT_TRUE(host.canShow(DisplayMode::Graphics640, why));
    ToGraphics(host);
    EXPECT_FALSE(host.isStartupDisplay());
    host.textChanged();  // nothing on a picture screen
    host.pixelsWritten(1);
    host.switchMode(DisplayMode::Text);
    host.paletteChanged();
    host.restoreStartupDisplay();
    EXPECT_TRUE(host.isStartupDisplay());
    EXPECT_EQ(host.log, (Log{"text", "text afresh",                 // in the start-up text screen
                             "open", "frame", "frame",              // opened, and each change shown
                             "close", "text afresh", "text",        // text again, its colours changed
                             "text frozen"}));                      // and left as it is
    EXPECT_TRUE(why.empty());
}

// A host whose text screen is a picture on its screen (the window as the console): the screen
// stays open for the text mode and is offered that picture, to the end.
TEST(HostCore, ATextScreenShownAsAPictureKeepsTheScreen) {
    FakeTimer timer;
    TestHost host(timer);
    VideoMemory textPicture;
    textPicture.mode = DisplayMode::Text;
    host.textOnScreen = &textPicture;
    ToGraphics(host);
    host.switchMode(DisplayMode::Text);
    host.takeKey();
    host.restoreStartupDisplay();
    EXPECT_EQ(host.log, (Log{"open", "frame", "text afresh", "text frame", "text frozen"}));
    EXPECT_TRUE(host.screen.isOpen());
}

TEST(HostCore, EachCallPaysTheAdapterPaceAndThePictureGoesOnWhileItWaits) {
    using namespace adapter_costs;
    struct Case {
        const char* name;
        double speed;
        Nanoseconds paid;
    };
    for (const Case& c : {Case{"the adapter's own", 1.0, kPixelCall + 10'000 * kPerPixel + kClearScreen + kSetPalette},
                          Case{"twice as fast", 2.0, (kPixelCall + 10'000 * kPerPixel + kClearScreen + kSetPalette) / 2}}) {
        SCOPED_TRACE(c.name);
        FakeTimer timer;
        TestHost host(timer, true, c.speed);
        host.screenCleared();  // the text screen's clear is not the adapter's
        EXPECT_EQ(timer.slept(), Nanoseconds{0});
        ToGraphics(host);
        host.log.clear();
        timer.log = &host.log;
        host.paletteChanged();  // too little to wait for: owed to the next call
        host.pixelsWritten(10'000);
        host.screenCleared();
        EXPECT_EQ(timer.slept(), c.paid);
        // The picture is offered before each of the pace's sleeps.
        EXPECT_EQ(host.log, (Log{"frame", "frame", "pace sleeps", "frame", "pace sleeps"}));
    }
}

TEST(HostCore, KeysInTheOrderTheyCameTheHostsOwnWhenNoneIsQueued) {
    FakeTimer timer;
    TestHost host(timer);
    host.keys().push(PcKey{'a', 0x1E});
    host.keys().push(std::nullopt);  // a character with no PC byte
    host.hostKeys = {PcKey{'b', 0x30}};
    host.keysLater = {PcKey{'c', 0x2E}};
    EXPECT_EQ(host.takeKey(), (PcKey{'a', 0x1E}));
    EXPECT_EQ(host.bells, 1);
    EXPECT_EQ(host.takeKey(), (PcKey{'b', 0x30}));
    EXPECT_TRUE(host.sleeps.empty());
    // Nothing queued: the wait sleeps for a key, with nothing else due.
    EXPECT_EQ(host.waitKey(), (PcKey{'c', 0x2E}));
    ASSERT_EQ(host.sleeps.size(), 1u);
    EXPECT_EQ(host.sleeps[0], std::pair(SteadyTime::max(), true));
    EXPECT_EQ(host.takeKey(), std::nullopt);

    // A close ends the wait and stays for the runtime to take.
    host.keys().pushClose();
    EXPECT_EQ(host.waitKey(), std::nullopt);
    EXPECT_TRUE(host.takeCloseRequest());
}

TEST(HostCore, APauseSleepsToEachFrameThatIsDueAndThenToItsEnd) {
    FakeTimer timer;
    TestHost host(timer);
    ToGraphics(host);
    const auto start = std::chrono::steady_clock::now();
    host.screen.next = start + 5ms;
    host.screen.markChanged();
    host.pauseMs(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    EXPECT_EQ(host.log, (Log{"open", "frame", "frame"}));
    // A sleep may wake early (Windows' clocks) or late (a busy machine): each is to the frame
    // that is due or to the pause's end, never for a key, and the last is to the end.
    ASSERT_FALSE(host.sleeps.empty());
    for (const auto& [until, forKey] : host.sleeps) {
        EXPECT_FALSE(forKey);
        if (until < start + 20ms) {
            EXPECT_EQ(until, host.screen.next);
        }
    }
    EXPECT_GE(host.sleeps.back().first, start + 20ms);
}

TEST(HostCore, AScreenThatDoesNotOpenIsRefusedAndSaidWhyOnce) {
    FakeTimer timer;
    TestHost host(timer, false);
    host.betterWhy = "too few descriptors";
    std::string why;
    EXPECT_TRUE(host.canShow(DisplayMode::Text, why));
    EXPECT_TRUE(host.log.empty());  // the text screen asks nothing of the screen
    EXPECT_FALSE(host.canShow(DisplayMode::Graphics640, why));
    EXPECT_EQ(why, "too few descriptors");
    EXPECT_FALSE(host.canShow(DisplayMode::Graphics320, why));
    EXPECT_EQ(host.log, (Log{"open refused", "open refused"}));
    EXPECT_EQ(host.notices, (std::vector<std::string>{"tavik: cannot open the graphics window: too few descriptors\n"}));
    EXPECT_TRUE(host.isStartupDisplay());
}

}  // namespace
}  // namespace tavik::platform
