/*
 * Checks the tick counter in two ways: its rate, by asking for time points ahead without waiting
 * for them, and its zero point, by comparing it with the local time of day.
 */
#include "machine/host_clock.h"

#include <gtest/gtest.h>

namespace tavik::machine {
namespace {

using std::chrono::seconds;

TEST(HostClock, TicksAdvanceAtThePcTimerRate) {
    const TickCounter counter;
    const SteadyTime t = std::chrono::steady_clock::now();
    // 3600 s at 1193182/65536 Hz is 65543.4 ticks.
    const auto hour = counter.at(t + seconds(3600)) - counter.at(t);
    EXPECT_GE(hour, 65543u);
    EXPECT_LE(hour, 65544u);
    EXPECT_GE(counter.at(t + seconds(1)), counter.at(t) + 18);
}

TEST(HostClock, TicksCountFromLocalMidnight) {
    const TickCounter counter;
    const ClockReading now = LocalTimeOfDay();
    const double seconds = (now.hours * 60 + now.minutes) * 60 + now.seconds + now.hundredths / 100.0;
    const double fromTicks = counter.at(std::chrono::steady_clock::now()) / kTicksPerSecond;
    // Equal to within a tick, unless midnight passed between the two readings.
    const double difference = std::abs(fromTicks - seconds);
    // Readings on either side of midnight differ by nearly the day's 86400 s, which the second
    // bound lets through.
    EXPECT_TRUE(difference < 0.2 || difference > 86399) << fromTicks << " vs " << seconds;
    EXPECT_LT(now.hundredths, 100);
}

}  // namespace
}  // namespace tavik::machine
