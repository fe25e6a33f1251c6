// The handover between the show's thread and the presenter's: what a presenter is given, and in
// which order, for the show's asks and frames. The frames carry their number in pixel 0, so the
// log shows which picture was presented and which came before it.
#include "platform/shared/screen_handover.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/shared/wakeup.h"

namespace tavik::platform {

using namespace machine;
namespace {

using namespace std::chrono_literals;

// Stands in for a real window and turns the handover's calls into a log of strings that the tests
// compare. Two threads use it: the one running serve() and the test's own, which waits in
// waitFor() until an entry appears. A present() can be held open, so that the tests decide what is
// offered while a frame is still being shown.
class FakePresenter final : public Presenter {
public:
    FakePresenter(bool opens, std::string why) : opens_(opens), why_(std::move(why)) {}

    bool open(std::string& why) override {
        log(opens_ ? "open" : "open refused");
        why = why_;
        return opens_;
    }
    void present(const Frame& frame, const Frame* before) override {
        {
            // This lock has a scope of its own because log() takes the same mutex, which is not
            // recursive. Storing the damage before the log entry also means that whoever has seen
            // the entry finds its damage.
            const std::lock_guard lock(mutex_);
            damages_.push_back(frame.damage);
        }
        // Logged before the hold below, so a test can wait for this entry and know that the frame
        // is now stuck in present().
        log("present " + std::to_string(frame.pixels[0]) + " after " +
            (before ? std::to_string(before->pixels[0]) : std::string("nothing")));
        std::unique_lock lock(mutex_);
        // The wait gives up the mutex while it blocks; otherwise hold(false) could never get in to
        // end it.
        changed_.wait(lock, [&] { return !hold_; });
    }
    void pump(std::chrono::milliseconds timeout) override { wakeup_.waitFor(timeout); }
    ScreenSize size() const override {
        const std::lock_guard lock(mutex_);
        return {width_, 480, 10ms};
    }
    void close() override { log("close"); }
    void wake() override { wakeup_.wake(); }

    void hold(bool on) {
        const std::lock_guard lock(mutex_);
        hold_ = on;
        changed_.notify_all();
    }
    void resize() {
        {
            const std::lock_guard lock(mutex_);
            ++width_;
        }
        // Woken only after the new width is stored and the lock released, so a pump() that returns
        // for this wake is followed by a size() that sees the change.
        wake();
    }
    // Until the log has an entry that starts with `entry`, from position `from` on; the length
    // of the log then.
    std::size_t waitFor(const std::string& entry, std::size_t from) {
        std::unique_lock lock(mutex_);
        // Kept outside the predicate so that each notification goes on from the first entry not
        // yet looked at.
        std::size_t at = from;
        // The limit turns a frame that never comes into a failed expectation instead of a test
        // that hangs.
        const bool found = changed_.wait_for(lock, 60s, [&] {
            for (; at < log_.size(); ++at)
                if (log_[at].starts_with(entry)) return true;
            return false;
        });
        EXPECT_TRUE(found) << "no '" << entry << "' in the log";
        // The whole length, not the place after the match: entries already logged behind the match
        // count as seen too. With "open" and "present 1 after nothing" in the log this gives 2, so
        // a later wait for the same text needs a second such entry.
        return log_.size();
    }
    std::vector<std::string> entries() const {
        const std::lock_guard lock(mutex_);
        return log_;
    }
    std::size_t length() const { return entries().size(); }
    std::vector<Damage> damages() const {
        const std::lock_guard lock(mutex_);
        return damages_;
    }

private:
    void log(std::string entry) {
        const std::lock_guard lock(mutex_);
        log_.push_back(std::move(entry));
        // One condition variable serves both the waits for entries and the hold in present(), so
        // all waiters are notified and each checks its own condition.
        changed_.notify_all();
    }

    const bool opens_;
    const std::string why_;
    // Guards the log, the damages, the hold and the width; mutable so that the const readers can
    // lock it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> log_;
    std::vector<Damage> damages_;  // of each frame presented
    bool hold_ = false;
    int width_ = 640;
    Wakeup wakeup_;
};

// OfferQueued is an Offer that does not wait for its frame, for use while a Hold keeps the
// presenter busy and the frame may be dropped.
enum class Do { Open, Offer, OfferQueued, Hold, Release, Close, Hide, Reveal, Resize };
struct Step {
    Do what;
    int frame = 0;       // Offer: its number; it is waited for, unless the screen is closed
    std::string await = {};  // Release, Resize: the log entry waited for
};

struct Case {
    const char* what;
    bool opens;
    std::string why;  // what the presenter's open() says
    std::vector<Step> steps;
    std::vector<std::string> log;  // the presenter's, after the steps and the stop
};

TEST(ScreenHandover, WhatThePresenterIsGiven) {
    const Case cases[] = {
        {"frames in turn, each after the one before",
         true, "",
         {{Do::Open}, {Do::Offer, 1}, {Do::Offer, 2}, {Do::Offer, 3}},
         {"open", "present 1 after nothing", "present 2 after 1", "present 3 after 2", "close"}},
        {"frames offered while one is presented: only the last of them, after the one shown",
         true, "",
         {{Do::Open}, {Do::Hold}, {Do::Offer, 1}, {Do::OfferQueued, 2}, {Do::OfferQueued, 3},
          {Do::OfferQueued, 4}, {Do::Release, 0, "present 4 after 1"}, {Do::Offer, 5}},
         {"open", "present 1 after nothing", "present 4 after 1", "present 5 after 4", "close"}},
        {"a stop hides it, the continue shows the last frame again",
         true, "",
         {{Do::Open}, {Do::Offer, 1}, {Do::Hide}, {Do::Reveal}, {Do::Offer, 2}},
         {"open", "present 1 after nothing", "close", "open", "present 1 after nothing", "present 2 after 1",
          "close"}},
        {"closed: no frames, and opened again no old one",
         true, "",
         {{Do::Open}, {Do::Offer, 1}, {Do::Close}, {Do::Offer, 2}, {Do::Reveal}, {Do::Open}, {Do::Offer, 3}},
         {"open", "present 1 after nothing", "close", "open", "present 3 after nothing", "close"}},
        {"a new size: the last frame again, whole",
         true, "",
         {{Do::Open}, {Do::Offer, 1}, {Do::Resize, 0, "present 1 after nothing"}, {Do::Offer, 2}},
         {"open", "present 1 after nothing", "present 1 after nothing", "present 2 after 1", "close"}},
        {"standing in for another: open, with that one's reason",
         true, "no window",
         {{Do::Open}, {Do::Offer, 1}},
         {"open", "present 1 after nothing", "close"}},
        {"refused: the reason, and nothing presented",
         false, "no screen",
         {{Do::Open}, {Do::Offer, 1}, {Do::Hide}, {Do::Reveal}},
         {"open refused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto owned = std::make_unique<FakePresenter>(c.opens, c.why);
        // Taken before the pointer is moved into the handover, which owns the presenter from then
        // on; the reference is good only as long as `screen` lives.
        FakePresenter& presenter = *owned;
        ScreenHandover screen(std::move(owned));
        // This thread plays the presenter's side, and the test's own thread plays the show.
        std::thread main([&] { screen.serve(); });
        auto video = std::make_unique<VideoMemory>();
        video->mode = DisplayMode::Graphics640;
        video->width = 640;
        video->height = 480;
        SteadyTime now{};
        std::size_t seen = 0;
        for (const Step& step : c.steps) {
            switch (step.what) {
                case Do::Open: {
                    std::string why;
                    EXPECT_EQ(screen.open(why), c.opens);
                    EXPECT_EQ(why, c.why);
                    break;
                }
                case Do::Offer:
                case Do::OfferQueued:
                    video->pixels[0] = static_cast<std::uint8_t>(step.frame);
                    video->damage.markPoint(0, 0);
                    screen.markChanged();
                    // Each offer is a second after the last on a made-up clock, far beyond the 10
                    // ms refresh, so the pace holds none back and only a Hold makes frames queue.
                    screen.offer(*video, now += 1s);
                    // A closed or refused screen logs no frame, and waiting for one would run into
                    // the time limit. The blank after the number keeps "present 1 " from matching
                    // a frame 10.
                    if (step.what == Do::Offer && screen.isOpen())
                        seen = presenter.waitFor("present " + std::to_string(step.frame) + " ", seen);
                    break;
                case Do::Hold: presenter.hold(true); break;
                case Do::Release:
                    presenter.hold(false);
                    seen = presenter.waitFor(step.await, seen);
                    break;
                case Do::Close: screen.close(); break;
                case Do::Hide: screen.hideForStop(); break;
                case Do::Reveal: screen.showAfterStop(); break;
                case Do::Resize:
                    presenter.resize();
                    seen = presenter.waitFor(step.await, seen);
                    break;
            }
            // The other three have just set `seen` from their own wait; reading the length again
            // could skip an entry logged since then.
            if (step.what != Do::Offer && step.what != Do::Release && step.what != Do::Resize)
                seen = presenter.length();
        }
        // stop() has to come before join(), which waits for serve() to return. Once joined, that
        // thread can add nothing more to the log compared below.
        screen.stop();
        main.join();
        screen.shutDown();
        EXPECT_EQ(presenter.entries(), c.log);
    }
}

// The pace asks when the next picture can be taken: a refresh after the last, whether or not
// anything changed since (nextOffer() waits for a change); never while closed.
TEST(ScreenHandover, TheNextPictureIsARefreshAfterTheLast) {
    ScreenHandover screen(std::make_unique<FakePresenter>(true, ""));
    std::thread main([&] { screen.serve(); });
    EXPECT_EQ(screen.nextPicture(), SteadyTime::max());
    std::string why;
    ASSERT_TRUE(screen.open(why));
    auto video = std::make_unique<VideoMemory>();
    video->mode = DisplayMode::Graphics640;
    video->width = 640;
    video->height = 480;
    // A fixed time, not the real clock, so the expected times are exact: 5 s plus the fake
    // screen's 10 ms refresh.
    const SteadyTime at = SteadyTime{} + 5s;
    screen.markChanged();
    screen.offer(*video, at);
    // The offer used up the change, so there is nothing to offer, though the next picture already
    // has its time.
    EXPECT_EQ(screen.nextOffer(), SteadyTime::max());
    EXPECT_EQ(screen.nextPicture(), at + 10ms);
    screen.markChanged();
    EXPECT_EQ(screen.nextOffer(), at + 10ms);
    screen.close();
    EXPECT_EQ(screen.nextPicture(), SteadyTime::max());
    screen.stop();
    main.join();
    screen.shutDown();
}

// Frame n changes one pixel of tile column n: a frame presented carries the change of every frame
// offered since the one before it, its own and those dropped for it, and no other.
TEST(ScreenHandover, AFrameCarriesTheChangeSinceTheOnePresentedBefore) {
    auto owned = std::make_unique<FakePresenter>(true, "");
    FakePresenter& presenter = *owned;
    ScreenHandover screen(std::move(owned));
    std::thread main([&] { screen.serve(); });
    auto video = std::make_unique<VideoMemory>();
    video->mode = DisplayMode::Graphics640;
    video->width = 640;
    video->height = 480;
    std::string why;
    ASSERT_TRUE(screen.open(why));
    SteadyTime now{};
    std::size_t seen = 0;
    // Marks tile column 0 for the number in pixel 0, and column n for the frame's own change;
    // frame 3 marks 0 and 3. The marks are never cleared here, so the expected columns hold only
    // if offer() takes them out of the video memory.
    auto offer = [&](int n) {
        video->pixels[0] = static_cast<std::uint8_t>(n);
        video->pixels[n * Damage::kTileWidth] = 1;
        video->damage.markPoint(0, 0);
        video->damage.markPoint(n * Damage::kTileWidth, 0);
        screen.markChanged();
        screen.offer(*video, now += 1s);
    };
    // The first frame held in its present(): the next three are offered meanwhile.
    presenter.hold(true);
    offer(1);
    // Without this wait frame 2 could replace frame 1 before it is presented, and the frames
    // expected below would be others.
    seen = presenter.waitFor("present 1 ", seen);
    offer(2);
    offer(3);
    offer(4);
    presenter.hold(false);
    seen = presenter.waitFor("present 4 after 1", seen);
    offer(5);
    seen = presenter.waitFor("present 5 after 4", seen);
    screen.stop();
    main.join();
    screen.shutDown();

    const std::vector<Damage> damages = presenter.damages();
    // Five frames were offered and three presented; the loop below indexes `expected` by this
    // count, so a wrong one must end the test here.
    ASSERT_EQ(damages.size(), 3u);
    // Frames 1, 4 and 5 in turn: frame 4 carries columns 2 and 3 of the two dropped for it besides
    // its own, and frame 5 nothing of theirs.
    const std::vector<std::vector<int>> expected{{0, 1}, {0, 2, 3, 4}, {0, 5}};
    for (std::size_t i = 0; i < damages.size(); ++i) {
        std::vector<int> columns;
        for (int c = 0; c < Damage::kColumns; ++c)
            if (damages[i].row(0).test(c)) columns.push_back(c);
        EXPECT_EQ(columns, expected[i]) << "frame " << i + 1;
        EXPECT_EQ(damages[i].top(), 0);
        // The bottom is exclusive: with marks at y = 0 alone, the damage runs from 0 to 1.
        EXPECT_EQ(damages[i].bottom(), 1);
    }
}

}  // namespace
}  // namespace tavik::platform
