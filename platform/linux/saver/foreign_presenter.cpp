#include "platform/linux/saver/foreign_presenter.h"

#include <utility>

namespace tavik::platform {
namespace {

using namespace std::chrono_literals;

// How often X is asked after the window when no frame comes: its end is noticed this soon.
constexpr auto kLookInterval = 100ms;
// A window made by someone else tells us nothing of being covered and shown again.
constexpr auto kWholeRedrawInterval = 1s;

}  // namespace

ForeignScreen::ForeignScreen(KeyQueue& keys, std::uint32_t windowId)
    : keys_(keys), windowId_(windowId), pending_(std::make_unique<Frame>()), current_(std::make_unique<Frame>()) {}

// ---- the show's thread

bool ForeignScreen::open(std::string& why) {
    if (open_) return true;
    std::unique_lock lock(mutex_);
    const unsigned before = replies_;
    request_ = Request::Open;
    mainWakes_.notify_one();
    replied_.wait(lock, [&] { return replies_ != before; });
    open_ = openResult_;
    if (!open_) why = openWhy_;
    pace_.start(std::chrono::nanoseconds(refresh_));
    return open_;
}

void ForeignScreen::close() {
    if (!open_) return;
    open_ = false;
    std::unique_lock lock(mutex_);
    const unsigned before = replies_;
    request_ = Request::Close;
    framePending_ = false;
    mainWakes_.notify_one();
    replied_.wait(lock, [&] { return replies_ != before; });
}

void ForeignScreen::offer(const VideoMemory& video, SteadyTime now) {
    if (!open_ || !pace_.due(now)) return;
    {
        const std::lock_guard lock(mutex_);
        pending_->copyFrom(video);
        framePending_ = true;
        mainWakes_.notify_one();
    }
    pace_.offered(now);
}

SteadyTime ForeignScreen::nextOffer() const {
    return open_ ? pace_.next() : SteadyTime::max();
}

void ForeignScreen::stop() {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    mainWakes_.notify_one();
}

void ForeignScreen::reply(bool result, const std::string& why) {
    const std::lock_guard lock(mutex_);
    openResult_ = result;
    openWhy_ = why;
    refresh_ = window_.refreshNanoseconds();
    ++replies_;
    replied_.notify_all();
}

// ---- the main thread

void ForeignScreen::serve() {
    auto nextWhole = std::chrono::steady_clock::now() + kWholeRedrawInterval;
    for (;;) {
        std::unique_lock lock(mutex_);
        mainWakes_.wait_for(lock, kLookInterval,
                            [&] { return stop_ || request_ != Request::None || framePending_; });
        if (stop_) return;
        const Request request = std::exchange(request_, Request::None);
        const bool frame = std::exchange(framePending_, false);
        if (frame) std::swap(pending_, current_);
        lock.unlock();

        if (request == Request::Close) {
            window_.close();
            reply(true, {});
        } else if (request == Request::Open) {
            std::string why;
            const bool ok = window_.open(windowId_, why);
            reply(ok, why);
        }
        if (!window_.isOpen() || gone_) continue;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // its keys and mouse are not ours
        if (!window_.follow()) {
            gone_ = true;
            keys_.pushClose();
            continue;
        }
        if (!frame) continue;
        if (const auto now = std::chrono::steady_clock::now(); now >= nextWhole) {
            window_.redrawAll();
            nextWhole = now + kWholeRedrawInterval;
        }
        window_.present(*current_);
    }
}

void ForeignScreen::shutDown() { window_.close(); }

}  // namespace tavik::platform
