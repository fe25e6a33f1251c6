// Millisecond busy waits, calibrated against the system timer tick on first use.
#include <cstdint>

#include "runtime/system_services.h"
#include "show/stages.h"

namespace tavik {
namespace {

std::int32_t calibrationCount = 0;  // loop turns in one tick; 0 until calibrated
std::int16_t startTick = 0;
std::int16_t referenceTick = 0;     // 256 after calibration: a value the tick byte never takes
std::int32_t waitCounter = 0;

// Both loops do the same work per turn: an increment, a test against zero, a fresh tick read
// and a comparison. The counters are volatile so that neither loop is folded away or sped up.
volatile std::int32_t* const calibrationTurns = &calibrationCount;
volatile std::int32_t* const waitTurns = &waitCounter;

void Calibrate() {
    startTick = ReadTickByte();
    do {
        referenceTick = ReadTickByte();
    } while (referenceTick == startTick);
    do {
        *calibrationTurns = *calibrationTurns + 1;
    } while (*calibrationTurns != 0 && ReadTickByte() == referenceTick);
    referenceTick = 256;
}

}  // namespace

void TickDelay(const std::int16_t& milliseconds) {
    if (calibrationCount == 0) return Calibrate();
    if (milliseconds == 0) return;
    // 64 bits, so that a fast machine's count times 55 does not overflow. The tick is taken as 54 ms.
    const std::int64_t turns = static_cast<std::int64_t>(milliseconds) * calibrationCount / 54;
    if (turns == 0) return;
    *waitTurns = static_cast<std::int32_t>(-turns);
    do {
        *waitTurns = *waitTurns + 1;
    } while (*waitTurns != 0 && ReadTickByte() != referenceTick);
}

}  // namespace tavik
