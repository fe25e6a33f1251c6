// The adapter's pace on a fake clock: what each call costs, that late wake-ups and the show's own
// time do not add up over many calls, that owed time is kept until it is slept, and that an idle
// gap does not make the model race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "machine/adapter_pace.h"

namespace tavik::machine {
namespace {

using namespace std::chrono_literals;

// Time moves only when the pace sleeps (waking `lateBy` after the deadline) or the test works.
class FakeTimer final : public PaceTimer {
public:
    explicit FakeTimer(Nanoseconds lateBy = 0ns) : lateBy_(lateBy) {}
    SteadyTime now() override { return now_; }
    void sleepUntil(SteadyTime when) override {
        deadlines.push_back(when);
        if (wakeAfter) {
            // A key a millisecond into the sleep, before its end.
            wakeAfter = false;
            woken_ = true;
            now_ = std::min(when, now_ + 1ms);
            return;
        }
        woken_ = false;
        if (when > now_) now_ = when;
        now_ += lateBy_;
    }
    bool woken() override { return woken_; }
    bool wakeAfter = false;  // the next sleep is cut short
    void work(Nanoseconds d) { now_ += d; }

    static constexpr SteadyTime kStart = SteadyTime{} + 1000s;
    std::vector<SteadyTime> deadlines;

private:
    Nanoseconds lateBy_;
    SteadyTime now_ = kStart;
    bool woken_ = false;
};

// A dot field's calls: 10,900 one-pixel calls of 100 µs + 1.2 µs, then a 5 ms clear, with 3 µs of
// the show's own time before each and every wake-up 80 µs late.
TEST(AdapterPace, ManyCallsEndOnTheModelledTimeHoweverLateTheWakeUps) {
    FakeTimer timer(80us);
    AdapterPace pace(timer);
    for (int i = 0; i < 10900; ++i) {
        timer.work(3us);
        pace.pixelsWritten(1);
    }
    timer.work(3us);
    pace.screenCleared();

    const Nanoseconds modelled = 10900 * 101'200ns + 5ms;
    EXPECT_EQ(pace.charged(), modelled);
    EXPECT_EQ(pace.modelled(), FakeTimer::kStart + 3us + modelled);
    const Nanoseconds took = timer.now() - FakeTimer::kStart;
    // Drift would be about 83 µs for each of the some 500 sleeps: 40 ms.
    EXPECT_GE(took, modelled - AdapterPace::kLeastSleep);
    EXPECT_LE(took, modelled + 3us + 80us);
    // Each deadline lies where the costs so far put it, not where the last sleep woke up.
    ASSERT_GT(timer.deadlines.size(), 400u);
    EXPECT_EQ(timer.deadlines.back(), pace.modelled());
}

// Fifteen palette changes are 150 µs, under a sleep's worth: carried until they add up to one.
TEST(AdapterPace, OwedTimeUnderASleepIsCarriedUntilItIsSlept) {
    FakeTimer timer;
    AdapterPace pace(timer);
    for (int i = 0; i < 15; ++i) pace.paletteChanged();
    EXPECT_TRUE(timer.deadlines.empty());
    for (int i = 15; i < 1000; ++i) pace.paletteChanged();
    // Every 200 calls make 2 ms; each sleep ends exactly on the sum of the costs.
    ASSERT_EQ(timer.deadlines.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(timer.deadlines[k], FakeTimer::kStart + (k + 1) * 2ms);
    EXPECT_EQ(timer.now(), FakeTimer::kStart + 10ms);

    pace.pixelsWritten(1000);  // 1.3 ms more: owed, not yet slept
    EXPECT_EQ(timer.deadlines.size(), 5u);
    pace.pixelsWritten(1000);
    ASSERT_EQ(timer.deadlines.size(), 6u);
    EXPECT_EQ(timer.deadlines.back(), FakeTimer::kStart + 10ms + 2 * 1300us);
}

// The show waited three seconds for a key: the calls after it are paced from then on, not drawn
// at full speed until the model has caught up with the idle time.
TEST(AdapterPace, AnIdleGapRestartsTheModelInsteadOfRacing) {
    FakeTimer timer;
    AdapterPace pace(timer);
    for (int i = 0; i < 10; ++i) pace.pixelsWritten(1);
    timer.work(3s);
    const SteadyTime resumed = timer.now();
    for (int i = 0; i < 1000; ++i) pace.pixelsWritten(1);
    EXPECT_EQ(pace.modelled(), resumed + 1000 * 101'200ns);
    EXPECT_GE(timer.now(), resumed + 1000 * 101'200ns - AdapterPace::kLeastSleep);
    EXPECT_GE(timer.deadlines.size(), 50u);
}

// The window presents while the pace waits: the callback runs before each sleep, may ask to be
// called again sooner (here every millisecond, or never), and the wait still ends on its deadline.
TEST(AdapterPace, WhileWaitingRunsBeforeEachSleepAndMayWakeThePaceEarly) {
    for (const Nanoseconds every : {1ms, -1ms}) {
        FakeTimer timer;
        std::vector<SteadyTime> calls;
        AdapterPace pace(timer, [&](SteadyTime now) {
            calls.push_back(now);
            return now + every;
        });
        pace.screenCleared();
        const SteadyTime deadline = FakeTimer::kStart + 5ms;
        EXPECT_EQ(timer.now(), deadline);
        ASSERT_EQ(calls.size(), timer.deadlines.size());
        if (every > 0ns) {
            ASSERT_EQ(calls.size(), 5u);
            for (std::size_t k = 0; k < calls.size(); ++k)
                EXPECT_EQ(timer.deadlines[k], FakeTimer::kStart + (k + 1) * 1ms);
        } else {
            // A time already past is no wish: one sleep to the deadline, no spinning.
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(timer.deadlines[0], deadline);
        }
    }
}

// A sleep cut short by a key: the call returns at once, for the show to look, and the time it
// owed is slept by the next call, to the same deadline: the pass is as long as before.
TEST(AdapterPace, AWokenSleepReturnsAndKeepsWhatIsOwed) {
    FakeTimer timer;
    AdapterPace pace(timer);
    timer.wakeAfter = true;
    pace.screenCleared();
    const SteadyTime deadline = FakeTimer::kStart + adapter_costs::kClearScreen;
    ASSERT_EQ(timer.deadlines.size(), 1u);
    EXPECT_EQ(timer.now(), FakeTimer::kStart + 1ms);
    pace.paletteChanged();
    ASSERT_EQ(timer.deadlines.size(), 2u);
    EXPECT_EQ(timer.deadlines[1], deadline + adapter_costs::kSetPalette);
    EXPECT_EQ(timer.now(), deadline + adapter_costs::kSetPalette);
}

// The speed divides every cost; the show's calls and their order are the same.
TEST(AdapterPace, SpeedDividesTheModelledTime) {
    for (const double speed : {0.25, 1.0, 2.0, 16.0}) {
        FakeTimer timer;
        AdapterPace pace(timer, {}, speed);
        for (int i = 0; i < 100; ++i) pace.pixelsWritten(10);
        pace.screenCleared();
        const Nanoseconds atOne = 100 * 112us + 5ms;
        const auto expected = Nanoseconds{std::llround(112'000 / speed)} * 100 +
                              Nanoseconds{std::llround(5'000'000 / speed)};
        EXPECT_EQ(pace.charged(), expected) << speed;
        EXPECT_NEAR(static_cast<double>(pace.charged().count()), atOne.count() / speed, 100.0) << speed;
        EXPECT_GE(timer.now() - FakeTimer::kStart, expected - AdapterPace::kLeastSleep) << speed;
    }
}

// --speed max: nothing is charged and nothing ever sleeps, however much is drawn.
TEST(AdapterPace, InfiniteSpeedNeverSleeps) {
    FakeTimer timer;
    int waits = 0;
    AdapterPace pace(timer, [&](SteadyTime) { ++waits; return SteadyTime{}; },
                     std::numeric_limits<double>::infinity());
    for (int i = 0; i < 10000; ++i) pace.pixelsWritten(640);
    pace.screenCleared();
    pace.paletteChanged();
    EXPECT_EQ(pace.charged(), Nanoseconds{0});
    EXPECT_TRUE(timer.deadlines.empty());
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(timer.now(), FakeTimer::kStart);
}

// A display that takes a picture each 1/60 s: the callback stands for it, each call at or after
// the time it asked for taking a picture.
struct Display {
    static constexpr Nanoseconds kRefresh{16'666'667};
    std::vector<SteadyTime> pictures;
    SteadyTime next = FakeTimer::kStart;
    SteadyTime operator()(SteadyTime now) {
        if (now >= next) {
            pictures.push_back(now);
            next = now + kRefresh;
        }
        return next;
    }
};

// A dot field's 10,900 calls (1.1 s modelled) with a display that wants 60 pictures a second: the
// show sleeps once a picture instead of once every 2 ms; the pass still
// ends on the modelled time, and the picture shows no more than a picture's worth ahead.
TEST(AdapterPace, WithADisplayTheShowSleepsOnceAPicture) {
    FakeTimer timer(80us);
    Display display;
    AdapterPace pace(timer, [&](SteadyTime now) { return display(now); });
    for (int i = 0; i < 10900; ++i) {
        timer.work(3us);
        pace.pixelsWritten(1);
        ASSERT_LT(pace.modelled() - timer.now(), Display::kRefresh + 102us + AdapterPace::kLeastSleep);
    }
    const Nanoseconds modelled = 10900 * 101'200ns;
    EXPECT_EQ(pace.charged(), modelled);
    const auto pictures = static_cast<double>(modelled.count()) / Display::kRefresh.count();
    EXPECT_LE(timer.deadlines.size(), static_cast<std::size_t>(pictures * 1.1) + 2);
    EXPECT_GE(display.pictures.size(), static_cast<std::size_t>(pictures * 0.9));
    EXPECT_GE(timer.now() - FakeTimer::kStart, modelled - Display::kRefresh - AdapterPace::kLeastSleep);
}

// --speed max as a screen saver: a little drawing a picture, then a sleep until the next; the
// same drawing as ever, none charged.
TEST(AdapterPace, BoundedInfiniteSpeedDrawsALittleAPictureAndSleeps) {
    FakeTimer timer;
    Display display;
    AdapterPace pace(timer, [&](SteadyTime now) { return display(now); }, std::numeric_limits<double>::infinity(), true);
    SteadyTime lastWake = timer.now();
    Nanoseconds drawnSinceWake{0}, mostDrawn{0}, drawn{0};
    for (int i = 0; i < 10000; ++i) {
        timer.work(10us);
        drawnSinceWake += 10us;
        drawn += 10us;
        pace.pixelsWritten(640);
        if (timer.now() != lastWake + drawnSinceWake) {  // it slept
            lastWake = timer.now();
            drawnSinceWake = 0ns;
        }
        mostDrawn = std::max(mostDrawn, drawnSinceWake);
    }
    EXPECT_EQ(pace.charged(), Nanoseconds{0});
    EXPECT_LE(mostDrawn, AdapterPace::kBoundedDrawing + 10us);
    // 100 ms of drawing, 1 ms a picture: some 100 pictures, each after a sleep.
    EXPECT_GE(display.pictures.size(), 90u);
    EXPECT_LE(display.pictures.size(), 110u);
    EXPECT_GE(timer.deadlines.size(), 90u);
    EXPECT_GE(timer.now() - FakeTimer::kStart, 90 * Display::kRefresh);
}

}  // namespace
}  // namespace tavik::machine
