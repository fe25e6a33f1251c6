/*
 * Keeps typed keys, owed bells and a pending close behind one mutex, with an eventfd that lets a
 * poll() see that something waits. push() and pushClose() record first and then raise the eventfd;
 * take() and takeBells() lower it once no key, bell or close is left.
 */
#include "platform/host/key_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace tavik::platform {

// Without EFD_NONBLOCK, draining an eventfd already at zero would block with the lock held.
KeyQueue::KeyQueue() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

KeyQueue::~KeyQueue() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void KeyQueue::push(std::optional<PcKey> key) {
    const std::lock_guard lock(mutex_);
    if (key) {
        keys_.push_back(*key);
    } else {
        ++bells_;
    }
    wake();
}

void KeyQueue::pushClose() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    wake();
}

std::optional<PcKey> KeyQueue::take() {
    const std::lock_guard lock(mutex_);
    if (keys_.empty()) return std::nullopt;
    const PcKey key = keys_.front();
    keys_.pop_front();
    if (keys_.empty() && !closed_ && bells_ == 0) drainWake();
    return key;
}

int KeyQueue::takeBells() {
    const std::lock_guard lock(mutex_);
    const int n = bells_;
    bells_ = 0;
    if (keys_.empty() && !closed_) drainWake();
    return n;
}

bool KeyQueue::takeClose() {
    const std::lock_guard lock(mutex_);
    const bool was = closed_;
    closed_ = false;
    if (keys_.empty()) drainWake();
    return was;
}

bool KeyQueue::closePending() const {
    const std::lock_guard lock(mutex_);
    return closed_;
}

bool KeyQueue::empty() const {
    const std::lock_guard lock(mutex_);
    return keys_.empty();
}

void KeyQueue::clear() {
    const std::lock_guard lock(mutex_);
    keys_.clear();
    bells_ = 0;
    // A pending close outlives the clearing, so the descriptor stays readable for it.
    if (!closed_) drainWake();
}

void KeyQueue::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
}

// One read returns the whole count and zeroes it: after three pushes it reads 3 and the descriptor
// is quiet.
void KeyQueue::drainWake() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto n = ::read(wakeFd_, &count, sizeof count);
}

}  // namespace tavik::platform
