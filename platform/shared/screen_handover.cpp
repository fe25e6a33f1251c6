/*
 * Lets one thread ask for the screen and offer frames while another does the presenter's work.
 * Requests are flags gathered under the mutex, and ask() waits until the count of replies moves.
 * Frames travel by swapping pointers, from filling_ to pending_ on the show's thread and from
 * there to shown_ on the main thread, so no pixels are copied under the lock. An open() or close()
 * with something to do returns only once serve() has answered it.
 */
#include "platform/shared/screen_handover.h"

#include <utility>

namespace tavik::platform {

using namespace machine;
namespace {

using namespace std::chrono_literals;

// A safety net only: every request and frame also wakes the presenter's wait.
constexpr auto kLongestPump = 100ms;
// A stop does not wait longer for a display that does not answer.
constexpr auto kLongestStopWait = 500ms;

}  // namespace

ScreenHandover::ScreenHandover(std::unique_ptr<Presenter> presenter)
    : presenter_(std::move(presenter)),
      pending_(std::make_unique<Frame>()),
      filling_(std::make_unique<Frame>()),
      shown_(std::make_unique<Frame>()),
      before_(std::make_unique<Frame>()) {}

// ---- the show's thread

bool ScreenHandover::open(std::string& why) {
    if (open_) return true;
    ask({.open = true});
    const std::lock_guard lock(mutex_);
    open_ = openResult_;
    if (!openWhy_.empty()) why = openWhy_;
    pace_.start(refresh_);
    return open_;
}

void ScreenHandover::close() {
    if (!open_) return;
    open_ = false;
    {
        const std::lock_guard lock(mutex_);
        framePending_ = false;
    }
    ask({.close = true});
}

void ScreenHandover::offer(VideoMemory& video, SteadyTime now) {
    if (!open_ || !pace_.due(now)) return;
    filler_.fill(*filling_, video);
    {
        const std::lock_guard lock(mutex_);
        // An older frame not yet taken is dropped, its change kept in the newer one.
        if (framePending_) filling_->damage.merge(pending_->damage);
        // What comes back in filling_ is a dropped frame or one the main thread has released, so
        // the next fill() never writes to shown_ or before_.
        std::swap(filling_, pending_);
        framePending_ = true;
        mainWakes_.notify_one();
    }
    presenter_->wake();
    pace_.offered(now);
}

SteadyTime ScreenHandover::nextOffer() const { return open_ ? pace_.next() : SteadyTime::max(); }

void ScreenHandover::hideForStop() {
    if (open_) ask({.hide = true}, kLongestStopWait);
}

void ScreenHandover::showAfterStop() {
    if (open_) ask({.reveal = true}, kLongestStopWait);
}

void ScreenHandover::stop() { post({.stop = true}); }

void ScreenHandover::ask(const Requests& add, std::optional<std::chrono::milliseconds> limit) {
    std::unique_lock lock(mutex_);
    // Read before posting, so that a reply arriving ahead of the wait is not missed: with 4 read
    // here and 5 there already, the wait ends at once. The lock is released in between because
    // post() takes the same mutex.
    const unsigned before = replies_;
    lock.unlock();
    post(add);
    lock.lock();
    const auto answered = [&] { return replies_ != before; };
    if (limit) {
        replied_.wait_for(lock, *limit, answered);
    } else {
        replied_.wait(lock, answered);
    }
}

void ScreenHandover::post(const Requests& add) {
    {
        const std::lock_guard lock(mutex_);
        requests_.open |= add.open;
        requests_.close |= add.close;
        requests_.hide |= add.hide;
        requests_.reveal |= add.reveal;
        requests_.stop |= add.stop;
        mainWakes_.notify_one();
    }
    presenter_->wake();
}

// ---- the main thread

void ScreenHandover::serve() {
    for (;;) {
        // Pumped without the mutex, so that the show's thread can post and offer meanwhile.
        if (everOpened_) presenter_->pump(kLongestPump);
        std::unique_lock lock(mutex_);
        if (!everOpened_) mainWakes_.wait(lock, [&] { return requests_.any() || framePending_; });
        const Requests work = std::exchange(requests_, {});
        const bool frame = std::exchange(framePending_, false);
        if (frame) {
            // With A shown, B before it and C pending, this leaves C shown, A before it and B
            // pending. It is done while hidden too, so that a reveal draws the newest picture.
            std::swap(before_, shown_);
            std::swap(shown_, pending_);  // the one presented two frames ago is free again
        }
        lock.unlock();
        if (work.stop) return;
        take(work);
        if (!presenting_) continue;
        // The size before presenting: one that changes while a frame is drawn is seen next time.
        const ScreenSize now = presenter_->size();
        if (frame) {
            presenter_->present(*shown_, haveShown_ ? before_.get() : nullptr);
            haveShown_ = true;
        } else if (now != size_ && haveShown_) {
            // A new size needs the whole picture again, hence no `before`.
            presenter_->present(*shown_, nullptr);
        }
        size_ = now;
    }
}

// Works in a fixed order, whatever order the requests came in: a close and an open taken together
// end open, as do a hide and a reveal, if opening succeeds.
void ScreenHandover::take(const Requests& work) {
    if (work.close) {
        if (presenting_) presenter_->close();
        presenting_ = hiddenForStop_ = haveShown_ = false;
        reply();
    }
    if (work.open) {
        std::string why;
        presenting_ = presenter_->open(why);
        everOpened_ |= presenting_;
        size_ = presenter_->size();
        reply(std::pair{presenting_, why});
    }
    if (work.hide && presenting_) {
        // Unlike a close, a hide keeps haveShown_, so the reveal can draw the last frame without a
        // new offer.
        presenter_->close();
        presenting_ = false;
        hiddenForStop_ = true;
    }
    if (work.reveal && hiddenForStop_) {
        std::string why;
        presenting_ = presenter_->open(why);
        hiddenForStop_ = !presenting_;
        size_ = presenter_->size();
        if (presenting_ && haveShown_) presenter_->present(*shown_, nullptr);
    }
    // Sent even if there was nothing to hide or reveal, since ask() is waiting either way.
    if (work.hide || work.reveal) reply();
}

void ScreenHandover::reply(std::optional<std::pair<bool, std::string>> opened) {
    // Fetched before locking, so that the presenter is not called with the mutex held.
    const auto refresh = presenter_->size().refresh;
    const std::lock_guard lock(mutex_);
    if (opened) {
        openResult_ = opened->first;
        openWhy_ = opened->second;
        if (openResult_) refresh_ = refresh;
    }
    ++replies_;
    replied_.notify_all();
}

void ScreenHandover::shutDown() {
    if (presenting_) presenter_->close();
    presenting_ = false;
}

}  // namespace tavik::platform
