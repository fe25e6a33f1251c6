// The timer tick as the show's busy waits read it in a page. There every read may be a turn of
// the browser's of any length, so a tick of real time holds any number of reads and a wait
// calibrated on one is wrong by whatever the browser did then. Here each read is a fixed share of
// a tick instead (the calibration counts the same reads in every tick, and a wait of so many reads
// is so much modelled time), and the reads are held to real time as the adapter's work is: ahead
// by a sleep's worth, the page sleeps until the model's time; behind (the browser took its turn),
// the reads go on without a sleep until they have caught up.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "machine/steady_time.h"

namespace tavik::platform {

class PacedTicks {
public:
    static constexpr int kReadsPerTick = 540;
    // The least lead worth a sleep; the page's sleeps are no shorter.
    static constexpr std::chrono::milliseconds kLeastSleep{10};
    // Real time further ahead of the model than this was idle (no wait was counting): the model
    // starts again from now instead of racing to catch up.
    static constexpr std::chrono::milliseconds kMostLag{1000};

    struct Read {
        std::uint32_t tick = 0;
        std::optional<machine::SteadyTime> sleepUntil;  // before the read returns
    };
    // One read at `now`; `realTick` is the host's tick then, which the first read starts from.
    Read read(machine::SteadyTime now, std::uint32_t realTick);

private:
    bool started_ = false;
    std::uint64_t units_ = 0;  // reads since midnight
    machine::SteadyTime modelled_{};
};

}  // namespace tavik::platform
