/*
 * Counts reads to make ticks, and asks for a sleep once the modelled time leads the clock by
 * kLeastSleep or more.
 */
#include "platform/web/paced_ticks.h"

#include "machine/backend.h"

namespace tavik::platform {

using namespace machine;

namespace {

const auto kPerRead = std::chrono::duration_cast<SteadyClock::duration>(
    std::chrono::duration<double>(1.0 / (kTicksPerSecond * PacedTicks::kReadsPerTick)));

}  // namespace

PacedTicks::Read PacedTicks::read(SteadyTime now, std::uint32_t realTick) {
    if (!started_) units_ = std::uint64_t{realTick} * kReadsPerTick;
    // Only the modelled time jumps to now; units_ goes on unbroken, so the tick doesn't leap with
    // it.
    if (!started_ || now - modelled_ > kMostLag) modelled_ = now;
    started_ = true;
    Read read{static_cast<std::uint32_t>(units_++ / kReadsPerTick), std::nullopt};
    modelled_ += kPerRead;
    if (modelled_ - now >= kLeastSleep) read.sleepUntil = modelled_;
    return read;
}

}  // namespace tavik::platform
