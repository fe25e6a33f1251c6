// The headless machine paced on modelled time: the pace's waits move the time on at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/headless_machine.h"
#include "runtime/service_hooks.h"
#include "show/driver.h"

namespace tavik {
namespace {

using machine::Nanoseconds;

// The costs were chosen so that a pass of the cycle takes 17 to 18 seconds in the window; on
// modelled time that is seen at once. The intro before it is timed by its own delays.
TEST(ModelledPace, APassOfTheCycleTakesItsModelledSeventeenToEighteenSeconds) {
    Nanoseconds last{-1}, cycleStart{0};
    bool backwards = false;
    long calls = 0;
    testing::HeadlessMachine machine({.timeOfDay = 43200, .keys = "\r", .keyAtPoll = 33900, .modelledPace = true,
                                      .timePassed = [&](Nanoseconds now) {
                                          backwards = backwards || now < last;
                                          last = now;
                                          ++calls;
                                      }});
    ServiceHooks hooks;
    hooks.trace = [&](std::string_view line) {
        if (line == "SetScreenMode Mode640") cycleStart = machine.backend->modelledTime();
    };
    SetServiceHooks(std::move(hooks));
    const int code = machine.run(ShowDriver);
    SetServiceHooks({});
    ASSERT_EQ(code, 0) << machine.output;

    const double intro = std::chrono::duration<double>(cycleStart).count();
    const double pass = std::chrono::duration<double>(machine.backend->modelledTime() - cycleStart).count();
    std::printf("modelled: intro %.3f s, first pass %.3f s, %ld time steps\n", intro, pass, calls);
    EXPECT_FALSE(backwards);
    EXPECT_GT(intro, 4.0);  // two bars of 200 rows at 10 ms, and the fade
    EXPECT_LT(intro, 6.0);
    EXPECT_GT(pass, 17.0);
    EXPECT_LT(pass, 18.0);
    EXPECT_EQ(last, machine.backend->modelledTime());
}

}  // namespace
}  // namespace tavik
