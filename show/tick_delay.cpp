// Millisecond busy waits, calibrated against the system timer tick on first use.
#include "show/tick_delay.h"

#include <cstdint>

#include "runtime/system_services.h"
#include "show/stages.h"

namespace tavik {
namespace {

// The counters are volatile so that every turn really increments, stores and tests them: the
// optimiser can neither fold a loop into a formula nor make its turns cheaper than the other's.
volatile std::int32_t calibrationCount = 0;  // loop turns in one tick; 0 until calibrated
std::int16_t startTick = 0;
std::int16_t referenceTick = 0;  // 256 after calibration: a value the tick byte never takes
volatile std::int32_t waitCounter = 0;

// The one loop of both: an increment, a test against zero, a fresh tick read (a call the
// optimiser cannot see into) and a comparison with the reference tick. The calibration runs
// while the tick stays the same, a wait while it differs from 256. One template, kept out of
// line, so that the two compile to the same instructions, laid out alike, at every level of
// optimisation; only the sense of the last jump differs. Each starts a cache line, so that
// neither loop straddles the instruction fetch differently.
template <bool kWhileSameTick>
[[gnu::noinline, gnu::aligned(64)]] void CountTurns(volatile std::int32_t& counter) {
    do {
        counter = counter + 1;
    } while (counter != 0 &&
             (kWhileSameTick ? ReadTickByte() == referenceTick : ReadTickByte() != referenceTick));
}

void Calibrate() {
    startTick = ReadTickByte();
    do {
        referenceTick = ReadTickByte();
    } while (referenceTick == startTick);  // the next tick edge
    CountTurns<true>(calibrationCount);    // one whole tick
    referenceTick = 256;
}

}  // namespace

void TickDelay(const std::int16_t& milliseconds) {
    if (calibrationCount == 0) return Calibrate();  // whatever was asked: one to two ticks
    if (milliseconds == 0) return;
    // In 64 bits: a fast machine's count times 55 does not fit in 32. The tick is taken as 54 ms.
    const std::int64_t turns = std::int64_t{milliseconds} * calibrationCount / 54;
    // A count below 6 gives no turn for 10 ms; starting the counter at 0 would wrap it round.
    if (turns == 0) return;
    waitCounter = static_cast<std::int32_t>(-turns);
    CountTurns<false>(waitCounter);
}

std::int32_t TickCalibrationCount() { return calibrationCount; }

void ForgetTickCalibration() {
    calibrationCount = 0;
    startTick = referenceTick = 0;
    waitCounter = 0;
}

}  // namespace tavik
