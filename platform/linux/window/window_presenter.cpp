#include "platform/linux/window/window_presenter.h"

#include <vector>

namespace tavik::platform {
namespace {

constexpr const char* kTitle = "tavik";
// A safety net only: every request also wakes the main thread's event wait.
constexpr int kLongestEventWaitMs = 100;
// A stop does not wait longer for a display that does not answer.
constexpr std::chrono::milliseconds kLongestStopWait{500};

}  // namespace

WindowScreen::WindowScreen(KeyQueue& keys, int display)
    : keys_(keys), pending_(std::make_unique<Frame>()), window_(display), current_(std::make_unique<Frame>()) {}

// ---- the show's thread

bool WindowScreen::open(std::string& why) {
    if (open_) return true;
    std::unique_lock lock(mutex_);
    const unsigned before = replies_;
    requests_.open = true;
    lock.unlock();
    post({});
    lock.lock();
    replied_.wait(lock, [&] { return replies_ != before; });
    open_ = openResult_;
    if (!open_) why = openWhy_;
    pace_.start(std::chrono::nanoseconds(refresh_));
    return open_;
}

void WindowScreen::close() {
    if (!open_) return;
    open_ = false;
    std::unique_lock lock(mutex_);
    const unsigned before = replies_;
    requests_.close = true;
    framePending_ = false;
    lock.unlock();
    post({});
    lock.lock();
    replied_.wait(lock, [&] { return replies_ != before; });
}

void WindowScreen::offer(const VideoMemory& video, SteadyTime now) {
    if (!open_ || !pace_.due(now)) return;
    {
        const std::lock_guard lock(mutex_);
        pending_->copyFrom(video);
        framePending_ = true;
    }
    post({});
    pace_.offered(now);
}

SteadyTime WindowScreen::nextOffer() const {
    return open_ ? pace_.next() : SteadyTime::max();
}

void WindowScreen::hideForStop() {
    if (open_) ask({.hide = true}, kLongestStopWait);
}

void WindowScreen::showAfterStop() {
    if (open_) ask({.reveal = true}, kLongestStopWait);
}

void WindowScreen::ask(const Requests& add, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const unsigned before = replies_;
    lock.unlock();
    post(add);
    lock.lock();
    replied_.wait_for(lock, limit, [&] { return replies_ != before; });
}

void WindowScreen::reply() {
    ++replies_;
    replied_.notify_all();
}

void WindowScreen::stop() { post({.stop = true}); }

void WindowScreen::post(const Requests& add) {
    const std::lock_guard lock(mutex_);
    requests_.open |= add.open;
    requests_.close |= add.close;
    requests_.hide |= add.hide;
    requests_.reveal |= add.reveal;
    requests_.stop |= add.stop;
    if (sdlLive_ && !wakePosted_) {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        if (SDL_PushEvent(&wake) == 1) wakePosted_ = true;
    }
    mainWakes_.notify_one();
}

// ---- the main thread

void WindowScreen::serve() {
    for (;;) {
        if (window_.isOpen()) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, kLongestEventWaitMs) == 1) {
                handle(event);
                while (window_.isOpen() && SDL_PollEvent(&event) == 1) handle(event);
            }
        }
        std::unique_lock lock(mutex_);
        if (!window_.isOpen()) {
            mainWakes_.wait(lock, [&] { return requests_.open || requests_.close || requests_.stop || requests_.hide ||
                                               requests_.reveal; });
        }
        const Requests work = requests_;
        requests_ = {};
        wakePosted_ = false;
        const bool frame = framePending_;
        if (frame) {
            std::swap(pending_, current_);
            framePending_ = false;
        }
        lock.unlock();
        if (work.stop) return;
        if (work.close) closeWindow();
        if (work.open) openWindow();
        if (work.hide || work.reveal) {
            if (work.hide) window_.hide();
            if (work.reveal) window_.reveal();
            SDL_PumpEvents();
            const std::lock_guard replyLock(mutex_);
            reply();
        }
        if (frame && window_.isShown()) window_.present(*current_);
    }
}

void WindowScreen::openWindow() {
    std::string why;
    const bool ok = window_.open(kTitle, why);
    const std::lock_guard lock(mutex_);
    openResult_ = ok;
    openWhy_ = why;
    sdlLive_ = ok;
    refresh_ = window_.refreshNanoseconds();
    reply();
}

void WindowScreen::closeWindow() {
    // Hidden, not destroyed: the process ends without SDL's tear-down, the X server's or the
    // compositor's to do.
    window_.hide();
    SDL_PumpEvents();
    const std::lock_guard lock(mutex_);
    reply();
    translator_ = KeyTranslator{};
}

void WindowScreen::shutDown() {
    window_.hide();
    SDL_PumpEvents();
}

void WindowScreen::handle(const SDL_Event& event) {
    window_.handleOwn(event);
    const bool closing = event.type == SDL_QUIT ||
                         (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
    if (closing) return keys_.pushClose();
    std::vector<std::optional<PcKey>> keys;
    translator_.feed(event, keys);
    for (const auto& key : keys) keys_.push(key);
}

}  // namespace tavik::platform
