// The host's clocks as the PC's: the local time of day, and the system timer tick counted
// from local midnight on a monotonic clock, so it never jumps.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace tavik::platform {

class HostClock {
public:
    HostClock();
    ClockReading timeOfDay() const;
    std::uint32_t ticks() const;

private:
    double midnightOffsetSeconds_;  // seconds since local midnight at the monotonic origin
};

}  // namespace tavik::platform
