// Two screens as one: the first that opens is used, and the main thread serves the one in use.
// The fakes answer open() only from their serve(), as the real screens do, so a fallback that
// did not hand the main thread over to the second screen would hang here.
#include "platform/shared/first_open_presenter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavik::platform {
namespace {

class FakeScreen final : public PictureScreen {
public:
    explicit FakeScreen(bool opens) : opens_(opens) {}

    bool open(std::string& why) override {
        std::unique_lock lock(mutex_);
        asked_ = true;
        wakes_.notify_all();
        wakes_.wait(lock, [&] { return answered_ || stopped_; });
        if (!answered_) return false;
        open_ = opens_;
        if (!open_) why = "cannot";
        return open_;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void markChanged() override { ++changes; }
    void offer(const VideoMemory&, SteadyTime) override {}
    SteadyTime nextOffer() const override { return SteadyTime::max(); }
    void stop() override {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        wakes_.notify_all();
    }
    void serve() override {
        std::unique_lock lock(mutex_);
        for (;;) {
            wakes_.wait(lock, [&] { return (asked_ && !answered_) || stopped_; });
            if (stopped_) return;
            answered_ = true;
            served = true;
            wakes_.notify_all();
        }
    }
    void shutDown() override { shutDowns++; }

    int changes = 0, shutDowns = 0;
    bool served = false;

private:
    const bool opens_;
    std::mutex mutex_;
    std::condition_variable wakes_;
    bool asked_ = false, answered_ = false, stopped_ = false, open_ = false;
};

struct Case {
    const char* what;
    bool firstOpens, secondOpens;
    bool opened, secondServed;
    std::string why;
    bool firstAsked = false;  // the user named the first screen
};

TEST(FirstOpenScreen, TheFirstThatOpensIsUsedAndServed) {
    const Case cases[] = {
        {"the window opens", true, false, true, false, ""},
        {"no window: the terminal", false, true, true, true, ""},
        {"neither: both reasons", false, false, false, true, "cannot; cannot"},
        {"the asked-for window does not open: the terminal, and why", false, true, true, true, "cannot", true},
        {"the asked-for window opens", true, false, true, false, "", true},
    };
    for (const Case& c : cases) {
        auto first = std::make_unique<FakeScreen>(c.firstOpens);
        auto second = std::make_unique<FakeScreen>(c.secondOpens);
        FakeScreen* one = first.get();
        FakeScreen* two = second.get();
        FirstOpenScreen screen(std::move(first), std::move(second), c.firstAsked);
        std::thread main([&] { screen.serve(); });
        std::string why;
        const bool opened = screen.open(why);
        EXPECT_EQ(opened, c.opened) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
        screen.markChanged();
        EXPECT_EQ(opened ? (c.firstOpens ? one : two)->changes : 0, opened ? 1 : 0) << c.what;
        EXPECT_EQ(screen.isOpen(), c.opened) << c.what;
        screen.stop();
        main.join();
        screen.shutDown();
        EXPECT_EQ(two->served, c.secondServed) << c.what;
        EXPECT_EQ(one->shutDowns + two->shutDowns, 2) << c.what;
    }
}

}  // namespace
}  // namespace tavik::platform
