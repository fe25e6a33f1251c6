// How many bytes a terminal is sent: at most `perSecond` on average, and in any second no more
// than that and the larger of `burst` and the largest single write. Bytes that are not allowed
// yet wait whole, and nothing else is made meanwhile: the next picture then covers every change
// since (sixel images that repaint whole cells can cost far more than the link should carry).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "machine/host_clock.h"

namespace tavik::platform {

using namespace machine;

class ByteBudget {
public:
    ByteBudget(double perSecond, double burst) : rate_(perSecond), burst_(burst), balance_(burst) {}

    // Whether `bytes` may be sent now. While they wait, what is saved up may grow to them.
    bool allows(std::size_t bytes, SteadyTime now) {
        const double want = static_cast<double>(bytes);
        if (started_ && now > last_)
            balance_ = std::min(std::max(burst_, want),
                                balance_ + rate_ * std::chrono::duration<double>(now - last_).count());
        started_ = true;
        last_ = std::max(last_, now);
        return balance_ >= want;
    }
    // After allows() said yes.
    void spent(std::size_t bytes) { balance_ -= static_cast<double>(bytes); }

private:
    double rate_, burst_, balance_;
    SteadyTime last_{};
    bool started_ = false;
};

}  // namespace tavik::platform
