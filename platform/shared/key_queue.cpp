/*
 * Holds keys, a bell count and a close flag, changed under one mutex. Each push wakes both kinds
 * of waiter: waitUntil() through the condition variable and, where there is an eventfd, a poll()
 * on wakeFd_. Takers drain that descriptor only once keys, bells and close are all gone, so it
 * stays readable while something is left.
 */
#include "platform/shared/key_queue.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <sys/eventfd.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace tavik::platform {

using namespace machine;

#if defined(_WIN32) || defined(__EMSCRIPTEN__)
KeyQueue::KeyQueue() = default;
KeyQueue::~KeyQueue() = default;
#else
// Non-blocking, so that draining a count already at zero returns at once instead of hanging with
// the mutex held.
KeyQueue::KeyQueue() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

KeyQueue::~KeyQueue() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}
#endif

void KeyQueue::push(std::optional<PcKey> key) {
    const std::lock_guard lock(mutex_);
    if (key) {
        keys_.push_back(*key);
    } else {
        bells_.fetch_add(1, std::memory_order_relaxed);
    }
    wake();
}

void KeyQueue::pushClose(std::string failure) {
    const std::lock_guard lock(mutex_);
    if (!failure.empty()) closeFailure_ = std::move(failure);
    closed_.store(true, std::memory_order_relaxed);
    wake();
}

std::optional<PcKey> KeyQueue::take() {
    const std::lock_guard lock(mutex_);
    if (keys_.empty()) return std::nullopt;
    const PcKey key = keys_.front();
    keys_.pop_front();
    // With two keys queued, the first take leaves the descriptor readable and the second drains
    // it, unless a bell or close still waits.
    if (keys_.empty() && !closed_.load(std::memory_order_relaxed) && bells_.load(std::memory_order_relaxed) == 0) {
        drainWake();
    }
    return key;
}

int KeyQueue::takeBells() {
    // A bell pushed just after this unlocked look is not lost; the next call finds it.
    if (bells_.load(std::memory_order_relaxed) == 0) return 0;
    const std::lock_guard lock(mutex_);
    const int n = bells_.exchange(0, std::memory_order_relaxed);
    if (keys_.empty() && !closed_.load(std::memory_order_relaxed)) drainWake();
    return n;
}

bool KeyQueue::takeClose() {
    if (!closed_.load(std::memory_order_relaxed)) return false;
    const std::lock_guard lock(mutex_);
    // The exchange decides under the lock, so one close answers true to one caller. Two closes
    // before a take count as one.
    const bool was = closed_.exchange(false, std::memory_order_relaxed);
    if (keys_.empty() && bells_.load(std::memory_order_relaxed) == 0) drainWake();
    return was;
}

bool KeyQueue::closePending() const { return closed_.load(std::memory_order_relaxed); }

std::string KeyQueue::closeFailure() const {
    const std::lock_guard lock(mutex_);
    return closeFailure_;
}

bool KeyQueue::empty() const {
    const std::lock_guard lock(mutex_);
    return keys_.empty();
}

void KeyQueue::clear() {
    const std::lock_guard lock(mutex_);
    keys_.clear();
    bells_.store(0, std::memory_order_relaxed);
    // A pending close survives clear(), and so must its wake-up.
    if (!closed_.load(std::memory_order_relaxed)) drainWake();
}

bool KeyQueue::waitUntil(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so anything already queued returns at once; on
    // timeout its value is the result.
    return queued_.wait_until(lock, until, [&] {
        return !keys_.empty() || bells_.load(std::memory_order_relaxed) != 0 || closed_.load(std::memory_order_relaxed);
    });
}

void KeyQueue::wake() {
    queued_.notify_all();
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
#endif
}

void KeyQueue::drainWake() {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    std::uint64_t count = 0;
    // One read resets the eventfd's whole count, however many pushes added to it.
    [[maybe_unused]] const auto n = ::read(wakeFd_, &count, sizeof count);
#endif
}

}  // namespace tavik::platform
