// The one type-ahead queue of the user's keyboard: the window thread and the terminal reader
// feed it, the services take from it, in the order the keys were typed.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/backend.h"

namespace tavik::platform {

class KeyQueue {
public:
    KeyQueue();
    ~KeyQueue();
    KeyQueue(const KeyQueue&) = delete;
    KeyQueue& operator=(const KeyQueue&) = delete;

    // Any thread. A nullopt is a typed character with no PC byte: a bell for the taker.
    void push(std::optional<PcKey> key);
    // The window was closed: kept apart from the keys, for the runtime to decide about.
    void pushClose();

    std::optional<PcKey> take();
    // Bells owed since the last call.
    int takeBells();
    // True once after each close.
    bool takeClose();
    bool closePending() const;
    bool empty() const;
    void clear();

    // Readable while something is queued, for a poll() that waits for a key among other things.
    int wakeFd() const { return wakeFd_; }

private:
    void wake();  // with the lock held
    void drainWake();

    mutable std::mutex mutex_;
    std::deque<PcKey> keys_;
    int bells_ = 0;
    bool closed_ = false;
    int wakeFd_ = -1;  // an eventfd
};

}  // namespace tavik::platform
