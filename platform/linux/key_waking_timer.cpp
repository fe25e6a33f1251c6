/*
 * Waits for a deadline in one ppoll on the key queue's descriptor, so that input from another
 * thread can end the wait early and set woken_.
 */
#include "platform/linux/key_waking_timer.h"

#include <poll.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace tavik::platform {

SteadyTime KeyWakingTimer::now() { return SteadyClock::now(); }

void KeyWakingTimer::sleepUntil(SteadyTime when) {
    woken_ = false;
    if (!keys_ || keys_->wakeFd() < 0 || !keys_->empty() || keys_->closePending()) {
        std::this_thread::sleep_until(when);
        return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(when - now());
    // ppoll refuses a negative timeout, so a moment already past returns here.
    if (left.count() <= 0) return;
    // The nanosecond part must stay below a second: 1,250,000,000 ns left becomes 1 s and
    // 250,000,000 ns.
    const timespec timeout{static_cast<std::time_t>(left.count() / 1'000'000'000),
                           static_cast<long>(left.count() % 1'000'000'000)};
    pollfd fd{keys_->wakeFd(), POLLIN, 0};
    // A signal cuts it short too; the pace sleeps again for what is left.
    woken_ = ::ppoll(&fd, 1, &timeout, nullptr) > 0;
}

}  // namespace tavik::platform
