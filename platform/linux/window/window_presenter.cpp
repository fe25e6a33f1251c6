#include "platform/linux/window/window_presenter.h"

#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

constexpr const char* kTitle = "tavik";

}  // namespace

WindowPresenter::WindowPresenter(KeyQueue& keys, int display) : keys_(keys), window_(display) {}

bool WindowPresenter::open(std::string& why) {
    const bool ok = window_.open(kTitle, why);
    const std::lock_guard lock(mutex_);
    sdlLive_ |= ok;
    return ok;
}

void WindowPresenter::close() {
    window_.hide();
    SDL_PumpEvents();
    translator_ = KeyTranslator{};
}

ScreenSize WindowPresenter::size() const {
    return {window_.width(), window_.height(), std::chrono::nanoseconds(window_.refreshNanoseconds())};
}

void WindowPresenter::pump(std::chrono::milliseconds timeout) {
    if (!window_.isOpen()) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout.count())) == 1) {
        handle(event);
        while (window_.isOpen() && SDL_PollEvent(&event) == 1) handle(event);
    }
    const std::lock_guard lock(mutex_);
    wakePosted_ = false;
}

void WindowPresenter::wake() {
    const std::lock_guard lock(mutex_);
    if (!sdlLive_ || wakePosted_) return;
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    if (SDL_PushEvent(&wake) == 1) wakePosted_ = true;
}

void WindowPresenter::handle(const SDL_Event& event) {
    window_.handleOwn(event);
    const bool closing = event.type == SDL_QUIT ||
                         (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
    if (closing) return keys_.pushClose();
    std::vector<std::optional<PcKey>> keys;
    translator_.feed(event, keys);
    for (const auto& key : keys) keys_.push(key);
}

}  // namespace tavik::platform
