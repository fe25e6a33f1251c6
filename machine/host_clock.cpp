/*
 * Reads the host's wall clock once per call, broken down into local time. LocalTimeOfDay returns
 * it as it stands; TickCounter uses it once, at construction, and then adds only steady-clock
 * time.
 */
#include "machine/host_clock.h"

#include <time.h>

#include <algorithm>
#include <cmath>

namespace tavik::machine {
namespace {

struct LocalNow {
    tm fields;
    long nanoseconds;
};

LocalNow ReadLocalNow() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    LocalNow now{};
#ifdef _WIN32
    ::localtime_s(&now.fields, &ts.tv_sec);
#else
    ::localtime_r(&ts.tv_sec, &now.fields);
#endif
    now.nanoseconds = ts.tv_nsec;
    return now;
}

}  // namespace

ClockReading LocalTimeOfDay() {
    const LocalNow now = ReadLocalNow();
    // A leap second can arrive as 60 and is held at 59; nanoseconds / 10'000'000 gives 0..99.
    return {now.fields.tm_hour, now.fields.tm_min, std::min(now.fields.tm_sec, 59),
            static_cast<int>(now.nanoseconds / 10'000'000)};
}

TickCounter::TickCounter() {
    start_ = std::chrono::steady_clock::now();
    const LocalNow now = ReadLocalNow();
    secondsAtStart_ = (now.fields.tm_hour * 60 + now.fields.tm_min) * 60.0 + now.fields.tm_sec +
                      now.nanoseconds / 1e9;
}

std::uint32_t TickCounter::at(SteadyTime now) const {
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // Rounds down, so a tick counts only once complete; the count runs on past midnight.
    return static_cast<std::uint32_t>(std::floor((secondsAtStart_ + elapsed) * kTicksPerSecond));
}

}  // namespace tavik::machine
