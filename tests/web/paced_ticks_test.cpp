// The page's tick: the same reads in every tick, and reads held to real time however long the
// browser's turns between them take.
#include "platform/web/paced_ticks.h"

#include <gtest/gtest.h>

#include "machine/backend.h"

namespace tavik::platform {
namespace {

using namespace std::chrono_literals;
using machine::kTicksPerSecond;
using machine::SteadyTime;

TEST(PacedTicks, EveryTickIsTheSameNumberOfReads) {
    PacedTicks ticks;
    SteadyTime now{};
    EXPECT_EQ(ticks.read(now, 7).tick, 7u);
    int reads = 1;
    for (std::uint32_t expected = 8; expected <= 10; ++expected) {
        int inTick = 0;
        while (ticks.read(now, 7).tick < expected) ++inTick, ++reads;
        ++reads;
        // The first tick is whole too: the count starts at the tick the host gave.
        EXPECT_EQ(inTick, PacedTicks::kReadsPerTick - 1) << expected;
        now += 200ms;  // the browser's turns, which change nothing of the count
    }
    EXPECT_EQ(reads, 3 * PacedTicks::kReadsPerTick + 1);
}

// A wait of so many reads, as the show's busy waits count them: its real time, whatever the
// browser's turns take, which the page gives it at least every 16 ms and at every sleep.
TEST(PacedTicks, AWaitTakesItsModelledTimeWhateverTheBrowserDoesBetweenReads) {
    const int reads = 100 * PacedTicks::kReadsPerTick;  // 100 ticks
    const auto modelled = std::chrono::duration<double>(100 / kTicksPerSecond);
    for (const auto turn : {0ms, 5ms, 40ms, 300ms}) {
        PacedTicks ticks;
        const SteadyTime start{};
        SteadyTime now = start, lastTurn = start;
        int sleeps = 0;
        for (int i = 0; i < reads; ++i) {
            if (now - lastTurn >= 16ms) now += turn, lastTurn = now;
            const PacedTicks::Read read = ticks.read(now, 0);
            if (read.sleepUntil) {
                EXPECT_GE(*read.sleepUntil - now, PacedTicks::kLeastSleep);
                now = lastTurn = *read.sleepUntil + turn;
                ++sleeps;
            }
            now += 1us;  // a read's own cost
        }
        // Late by the last turn at most, never by the sum of them.
        EXPECT_NEAR((now - start - modelled) / 1.0s, 0, (turn + 12ms) / 1.0s) << "turns of " << turn.count() << " ms";
        EXPECT_GT(sleeps, 0) << turn.count();
    }
}

TEST(PacedTicks, AfterAnIdleStretchTheReadsArePacedFromThen) {
    PacedTicks ticks;
    SteadyTime now{};
    ticks.read(now, 0);
    now += 5s;  // no wait counted meanwhile: nothing to catch up on
    int unpaced = 0;
    while (!ticks.read(now, 0).sleepUntil) ++unpaced;
    EXPECT_NEAR(unpaced, 10e-3 * kTicksPerSecond * PacedTicks::kReadsPerTick, 2);
}

}  // namespace
}  // namespace tavik::platform
