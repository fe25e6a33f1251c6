// A wait that another thread can cut short, for a presenter with no event queue of its own to
// wait on. A wake() that comes before the wait still ends it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tavik::platform {

class Wakeup {
public:
    void waitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        wakes_.wait_for(lock, timeout, [&] { return woken_; });
        woken_ = false;
    }
    void wake() {
        const std::lock_guard lock(mutex_);
        woken_ = true;
        wakes_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable wakes_;
    bool woken_ = false;
};

}  // namespace tavik::platform
