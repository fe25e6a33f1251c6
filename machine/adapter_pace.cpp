#include "machine/adapter_pace.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace tavik::machine {

SteadyTime SteadyPaceTimer::now() { return SteadyClock::now(); }

void SteadyPaceTimer::sleepUntil(SteadyTime when) { std::this_thread::sleep_until(when); }

AdapterPace::AdapterPace(PaceTimer& timer, WhileWaiting whileWaiting, double speed, bool bounded)
    : timer_(timer), whileWaiting_(std::move(whileWaiting)), speed_(speed), bounded_(bounded && std::isinf(speed)) {}

void AdapterPace::pixelsWritten(std::uint32_t pixels) {
    charge(adapter_costs::kPixelCall + adapter_costs::kPerPixel * pixels);
}

void AdapterPace::screenCleared() { charge(adapter_costs::kClearScreen); }

void AdapterPace::paletteChanged() { charge(adapter_costs::kSetPalette); }

void AdapterPace::charge(Nanoseconds adapterCost) {
    if (bounded_) return bound();
    const Nanoseconds cost{std::llround(static_cast<double>(adapterCost.count()) / speed_)};
    if (cost == Nanoseconds{0}) return;
    const SteadyTime now = timer_.now();
    if (!started_ || now - modelled_ > kMostLag) modelled_ = now;
    started_ = true;
    modelled_ += cost;
    charged_ += cost;
    if (modelled_ - now < kLeastSleep) return;
    // Ahead, but not yet past the picture the display wants next: that picture's wait sleeps it.
    if (wish_ > now && modelled_ < wish_ && modelled_ - now < kMostAhead) return;
    waitUntil(modelled_, now);
}

void AdapterPace::waitUntil(SteadyTime deadline, SteadyTime now) {
    while (now < deadline) {
        SteadyTime wake = deadline;
        if (whileWaiting_) {
            const SteadyTime wanted = whileWaiting_(now);
            wish_ = wanted == SteadyTime::max() ? SteadyTime{} : wanted;  // never is no wish
            if (wish_ > now) {
                // A picture was just taken, and the model is owed less than until the next: the
                // show draws on, and the next picture's wait takes the owed time in.
                if (deadline < wish_ && deadline - now < kMostAhead) return;
                wake = std::min(wake, wish_);
            }
        }
        timer_.sleepUntil(wake);
        if (timer_.woken()) return;
        now = timer_.now();
    }
}

void AdapterPace::bound() {
    const SteadyTime now = timer_.now();
    if (!started_) drawingSince_ = now;
    started_ = true;
    if (now - drawingSince_ < kBoundedDrawing) return;
    // The picture is offered when the display wants it; until then the show sleeps.
    SteadyTime wake = now;
    if (whileWaiting_) {
        const SteadyTime wanted = whileWaiting_(now);
        wish_ = wanted == SteadyTime::max() ? SteadyTime{} : wanted;
        wake = wish_;
    }
    if (wake > now) timer_.sleepUntil(std::min(wake, now + kMostAhead));
    drawingSince_ = timer_.now();
}

}  // namespace tavik::machine
