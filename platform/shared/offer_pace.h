// When a screen takes a picture from the show's thread: only after a change, and at most once an
// interval (a display refresh, or what a terminal can take). Show thread only.
#pragma once

#include <chrono>

#include "machine/host_clock.h"

namespace tavik::platform {

using namespace machine;

class OfferPace {
public:
    // The screen has opened: the first picture is due at once.
    void start(std::chrono::nanoseconds interval) {
        interval_ = interval;
        changed_ = true;
        last_ = {};
    }
    void markChanged() { changed_ = true; }
    bool due(SteadyTime now) const { return changed_ && now >= last_ + interval_; }
    void offered(SteadyTime now) {
        changed_ = false;
        last_ = now;
    }
    // When a change can next be taken; never when nothing changed.
    SteadyTime next() const { return changed_ ? last_ + interval_ : SteadyTime::max(); }
    // When a change made by then can be taken.
    SteadyTime nextPossible() const { return last_ + interval_; }

private:
    std::chrono::nanoseconds interval_{16'666'667};
    bool changed_ = false;
    SteadyTime last_{};
};

}  // namespace tavik::platform
