// The calibration of TickDelay (declared in stages.h), for tests and benchmarks that run the
// show more than once in one process. The program itself calibrates once per run.
#pragma once

#include <cstdint>

namespace tavik {

// Loop turns counted in one timer tick; 0 until the first TickDelay.
std::int32_t TickCalibrationCount();
// Back to the start of a run: the next TickDelay calibrates again.
void ForgetTickCalibration();

}  // namespace tavik
