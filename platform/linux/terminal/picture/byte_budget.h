// How many bytes a terminal is sent: on average at most `perSecond`, with up to `burst` at once
// after a quiet spell. What is not sent waits: the next picture sent covers every change since
// the last (sixel images that repaint whole cells can cost far more than the link should carry).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "platform/host_clock.h"

namespace tavik::platform {

class ByteBudget {
public:
    ByteBudget(double perSecond, double burst) : rate_(perSecond), burst_(burst), balance_(burst) {}

    // Whether bytes may be sent now: nothing is owed from what was sent before.
    bool allows(SteadyTime now) {
        refill(now);
        return balance_ >= 0;
    }
    void spent(std::size_t bytes, SteadyTime now) {
        refill(now);
        balance_ -= static_cast<double>(bytes);
    }

private:
    void refill(SteadyTime now) {
        if (started_ && now > last_)
            balance_ = std::min(burst_, balance_ + rate_ * std::chrono::duration<double>(now - last_).count());
        started_ = true;
        last_ = std::max(last_, now);
    }

    double rate_, burst_, balance_;
    SteadyTime last_{};
    bool started_ = false;
};

}  // namespace tavik::platform
