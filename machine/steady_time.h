// The monotonic clock's time, as the adapter's pace, the screens and the tick count read it.
#pragma once

#include <chrono>

namespace tavik::machine {

using SteadyClock = std::chrono::steady_clock;
using SteadyTime = SteadyClock::time_point;

}  // namespace tavik::machine
