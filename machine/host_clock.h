// The host's clocks as the PC's: the time of day, and the timer tick counted from midnight.
#pragma once

#include <cstdint>

#include "machine/backend.h"
#include "machine/steady_time.h"

namespace tavik::machine {

// Local wall-clock time, to the hundredth.
ClockReading LocalTimeOfDay();

class TickCounter {
public:
    // Anchors the count at the local midnight before now.
    TickCounter();
    // Ticks since that midnight. Counted on the monotonic clock, so it never jumps back or
    // ahead when the wall clock is set.
    std::uint32_t at(SteadyTime now) const;

private:
    double secondsAtStart_;
    SteadyTime start_;
};

}  // namespace tavik::machine
