// TickDelay on the virtual clock, where a tick lasts a given number of tick reads. Every turn
// of the calibration reads the tick, so its count is the reads of one tick; every turn of a
// wait reads it too, but for the last, which meets 0 first: a wait of N turns reads N - 1 times.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/program.h"
#include "runtime/system_services.h"
#include "show/stages.h"
#include "show/tick_delay.h"
#include "tests/support/tick_counting_backend.h"

namespace tavik {
namespace {

platform::HeadlessOptions Options(int readsPerTick, std::string& output) {
    platform::HeadlessOptions options;
    options.readsPerTick = readsPerTick;
    options.output = &output;
    return options;
}

struct Machine {
    explicit Machine(int readsPerTick) : backend(Options(readsPerTick, output)) {
        ForgetTickCalibration();  // each case is a fresh run of the program
    }

    // Runs `body` as the program and expects it to end normally.
    void run(const std::function<void()>& body) { EXPECT_EQ(RunProgram(body, backend), 0) << output; }

    // The tick reads that one TickDelay(milliseconds) makes.
    std::uint64_t readsOf(std::int16_t milliseconds) {
        const std::uint64_t before = backend.tickReads;
        TickDelay(milliseconds);
        return backend.tickReads - before;
    }

    std::string output;
    testing::TickCountingBackend backend;
};

struct WaitCase {
    int readsPerTick;
    std::uint64_t turns10, turns55;  // (ms * count) / 54
};

std::uint64_t ReadsOfTurns(std::uint64_t turns) { return turns == 0 ? 0 : turns - 1; }

class CalibratedWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(CalibratedWaits, CountOneTickThenRunMillisecondsTimesCountBy54Turns) {
    const WaitCase w = GetParam();
    Machine m(w.readsPerTick);
    m.run([&] {
        TickDelay(10);  // the calibration
        EXPECT_EQ(TickCalibrationCount(), w.readsPerTick);
        EXPECT_EQ(m.readsOf(10), ReadsOfTurns(w.turns10));
        EXPECT_EQ(m.readsOf(55), ReadsOfTurns(w.turns55));
        EXPECT_EQ(m.readsOf(54), ReadsOfTurns(w.readsPerTick));  // one tick's turns again
        EXPECT_EQ(m.readsOf(0), 0u);
        EXPECT_EQ(TickCalibrationCount(), w.readsPerTick);  // calibrated once
    });
}

INSTANTIATE_TEST_SUITE_P(Counts, CalibratedWaits,
                         ::testing::Values(WaitCase{540, 100, 550},
                                           WaitCase{1000, 185, 1018},
                                           WaitCase{7, 1, 7},
                                           // below 6, 10 ms is no turn at all and returns at once
                                           WaitCase{5, 0, 5},
                                           // 55 times this count overflows 32 bits
                                           WaitCase{39'100'000, 7'240'740, 39'824'074}),
                         [](const auto& info) { return "ReadsPerTick" + std::to_string(info.param.readsPerTick); });

// Started `into` reads after a tick edge, the first call reads the start tick, runs to the
// next edge and counts one whole tick, up to the first read of the tick after: from
// 2 ticks (into = 0) down to 1 tick and 1 read (into = 539), whatever was asked.
TEST(TickDelayFirstCall, LastsOneToTwoTicksWhateverWasAsked) {
    constexpr int kReadsPerTick = 540;
    for (const int into : {0, 1, 270, 539}) {
        for (const std::int16_t asked : {0, 10, 55}) {
            SCOPED_TRACE("started " + std::to_string(into) + " reads into a tick, asked " +
                         std::to_string(asked) + " ms");
            Machine m(kReadsPerTick);
            m.run([&] {
                for (int i = 0; i < into; ++i) ReadTickByte();
                EXPECT_EQ(m.readsOf(asked), static_cast<std::uint64_t>(2 * kReadsPerTick + 1 - into));
                EXPECT_EQ(TickCalibrationCount(), kReadsPerTick);
            });
        }
    }
}

TEST(TickDelayFirstCall, CalibratesAgainAfterTheCalibrationIsForgotten) {
    Machine m(540);
    m.run([&] {
        TickDelay(10);
        EXPECT_EQ(m.readsOf(10), ReadsOfTurns(100));
        ForgetTickCalibration();
        EXPECT_EQ(TickCalibrationCount(), 0);
        EXPECT_GT(m.readsOf(10), 540u);
        EXPECT_EQ(m.readsOf(10), ReadsOfTurns(100));
    });
}

}  // namespace
}  // namespace tavik
