/*
 * Time of day reads the wall clock afresh on each call, while ticks add an offset taken once, at
 * construction, to the monotonic clock.
 */
#include "platform/host_clock.h"

#include <chrono>
#include <ctime>

namespace tavik::platform {
namespace {

double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SecondsSinceLocalMidnight() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Measured from the same `t` that was broken down, so the sum holds whichever way to_time_t
    // rounds.
    const double fraction = duration<double>(now - system_clock::from_time_t(t)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

}  // namespace

HostClock::HostClock() : midnightOffsetSeconds_(SecondsSinceLocalMidnight() - MonotonicSeconds()) {}

ClockReading HostClock::timeOfDay() const {
    const double s = SecondsSinceLocalMidnight();
    // The remainder keeps hours below 24 even in a leap second, 23:59:60; 47107.25 s gives
    // 4710725, split below into 13:05:07 and 25 hundredths.
    long hundredths = static_cast<long>(s * 100.0) % (86400L * 100);
    ClockReading c;
    c.hundredths = static_cast<int>(hundredths % 100);
    hundredths /= 100;
    c.seconds = static_cast<int>(hundredths % 60);
    c.minutes = static_cast<int>(hundredths / 60 % 60);
    c.hours = static_cast<int>(hundredths / 3600);
    return c;
}

std::uint32_t HostClock::ticks() const {
    // Not wrapped at midnight: the count runs on into the next day.
    return static_cast<std::uint32_t>((MonotonicSeconds() + midnightOffsetSeconds_) * kTicksPerSecond);
}

}  // namespace tavik::platform
