// The one type-ahead queue of the user's keyboard: the window thread and the terminal reader
// feed it, the services take from it, in the order the keys were typed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "machine/backend.h"

namespace tavik::platform {

using namespace machine;

class KeyQueue {
public:
    KeyQueue();
    ~KeyQueue();
    KeyQueue(const KeyQueue&) = delete;
    KeyQueue& operator=(const KeyQueue&) = delete;

    // Any thread. A nullopt is a typed character with no PC byte: a bell for the taker.
    void push(std::optional<PcKey> key);
    // The window was closed: kept apart from the keys, for the runtime to decide about. With
    // `failure`, why the screen can no longer show the picture (no fault when empty).
    void pushClose(std::string failure = {});

    std::optional<PcKey> take();
    // Bells owed since the last call. Called from every service call: without a lock or a
    // system call when none is owed, so that a busy wait's turns cost what they cost headless.
    int takeBells();
    // True once after each close. Read at every tick the show's busy waits count: without a
    // lock or a system call while no close waits, whatever else is queued.
    bool takeClose();
    bool closePending() const;
    // The failure the last close came with, if any.
    std::string closeFailure() const;
    bool empty() const;
    void clear();

    // Readable while something is queued, for a poll() that waits for a key among other things.
    // -1 on Windows, which waits with waitUntil() instead.
    int wakeFd() const { return wakeFd_; }
    // Until something is queued (a key, a bell, a close) or `until`; true when something is.
    bool waitUntil(std::chrono::steady_clock::time_point until);

private:
    void wake();  // with the lock held
    void drainWake();

    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<PcKey> keys_;
    std::atomic<int> bells_{0};  // changed under the lock
    std::atomic<bool> closed_{false};  // changed under the lock
    std::string closeFailure_;
    int wakeFd_ = -1;  // an eventfd; none on Windows or in a web page (one thread)
};

}  // namespace tavik::platform
