#include "machine/adapter_pace.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace tavik::machine {

SteadyTime SteadyPaceTimer::now() { return SteadyClock::now(); }

void SteadyPaceTimer::sleepUntil(SteadyTime when) { std::this_thread::sleep_until(when); }

AdapterPace::AdapterPace(PaceTimer& timer, WhileWaiting whileWaiting, double speed)
    : timer_(timer), whileWaiting_(std::move(whileWaiting)), speed_(speed) {}

void AdapterPace::pixelsWritten(std::uint32_t pixels) {
    charge(adapter_costs::kPixelCall + adapter_costs::kPerPixel * pixels);
}

void AdapterPace::screenCleared() { charge(adapter_costs::kClearScreen); }

void AdapterPace::paletteChanged() { charge(adapter_costs::kSetPalette); }

void AdapterPace::charge(Nanoseconds adapterCost) {
    const Nanoseconds cost{std::llround(static_cast<double>(adapterCost.count()) / speed_)};
    const SteadyTime now = timer_.now();
    if (!started_ || now - modelled_ > kMostLag) modelled_ = now;
    started_ = true;
    modelled_ += cost;
    charged_ += cost;
    if (modelled_ - now >= kLeastSleep) waitUntil(modelled_, now);
}

void AdapterPace::waitUntil(SteadyTime deadline, SteadyTime now) {
    while (now < deadline) {
        SteadyTime wake = deadline;
        if (whileWaiting_) {
            const SteadyTime wanted = whileWaiting_(now);
            if (wanted > now) wake = std::min(wake, wanted);
        }
        timer_.sleepUntil(wake);
        now = timer_.now();
    }
}

}  // namespace tavik::machine
