// The time of day and the timer tick byte on the headless machine's virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/headless_machine.h"
#include "runtime/system_services.h"

namespace tavik {
namespace {

platform::HeadlessOptions StartingAt(double seconds) {
    platform::HeadlessOptions options;
    options.timeOfDay = seconds;
    return options;
}

class TimeOfDayAt : public ::testing::TestWithParam<std::pair<double, float>> {};

// Seconds since midnight to the hundredth, in single precision.
TEST_P(TimeOfDayAt, IsTheClockInSeconds) {
    const auto [start, expected] = GetParam();
    testing::HeadlessMachine machine(StartingAt(start));
    float t = -1;
    ASSERT_EQ(machine.run([&] { t = TimeOfDay(); }), 0);
    EXPECT_EQ(t, expected);
}

INSTANTIATE_TEST_SUITE_P(Times, TimeOfDayAt,
                         ::testing::Values(std::pair(0.0, 0.0f), std::pair(43200.0, 43200.0f),
                                           std::pair(43200.5, 43200.5f), std::pair(1.234, 1.23f),
                                           std::pair(86399.99, 86399.99f)));

// The low byte of the ticks since midnight; on the virtual clock it moves on by one now and
// then as it is read.
TEST(ReadTickByte, IsTheLowByteOfTheTicksSinceMidnightAndStepsByOne) {
    for (auto [start, first] : {std::pair(0.0, 0), std::pair(3600.0, 7), std::pair(14.01, 255)}) {
        SCOPED_TRACE(start);
        testing::HeadlessMachine machine(StartingAt(start));
        std::vector<int> bytes;
        ASSERT_EQ(machine.run([&] {
                      for (int n = 0; n < 5000; ++n) bytes.push_back(ReadTickByte());
                  }),
                  0);
        EXPECT_EQ(bytes.front(), first);
        int steps = 0;
        for (std::size_t k = 1; k < bytes.size(); ++k) {
            const int step = (bytes[k] - bytes[k - 1] + 256) % 256;
            ASSERT_LE(step, 1) << k;
            steps += step;
        }
        EXPECT_GT(steps, 0);
    }
}

}  // namespace
}  // namespace tavik
