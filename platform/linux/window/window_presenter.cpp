/*
 * Runs the window's event loop for a presenter and turns SDL events into entries of a key queue.
 * pump() waits, then drains what is queued through handle(), which lets the window see each event
 * first and then splits by use: a show gets keys and close requests, a saver at most one close
 * request. wake() may come from another thread, so the two flags it shares with open() and pump()
 * are kept under mutex_.
 */
#include "platform/linux/window/window_presenter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

constexpr const char* kTitle = "tavik";

}  // namespace

WindowPresenter::WindowPresenter(KeyQueue& keys, int display, WindowUse use)
    : keys_(keys), use_(use), window_(display) {}

bool WindowPresenter::open(std::string& why) {
    // SDL would keep the display from idling (an idle inhibitor on Wayland, the X server's
    // saver suspended) for as long as the window is there.
    if (use_ == WindowUse::Saver) SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const bool ok = window_.open(kTitle, why);
    if (!ok && use_ == WindowUse::Saver) why = "cannot open the screen saver's window: " + why;
    if (ok && use_ == WindowUse::Saver) {
        const char* driver = SDL_GetCurrentVideoDriver();
        SDL_Point at{};
        // Only on X11 is the pointer's starting place recorded, in desktop coordinates, for
        // saverInput_ to hold later events against.
        if (driver && std::strcmp(driver, "x11") == 0) {
            SDL_GetGlobalMouseState(&at.x, &at.y);
            saverInput_.pointerAtStart(at);
        }
    }
    const std::lock_guard lock(mutex_);
    // A later failed open() does not clear the flag, and neither does close(), which only hides
    // the window.
    sdlLive_ |= ok;
    return ok;
}

void WindowPresenter::close() {
    window_.hide();
    SDL_PumpEvents();
    translator_ = KeyTranslator{};
}

ScreenSize WindowPresenter::size() const {
    // The longer interval wins: a 60 Hz display's 16.7 ms becomes 33.3 ms, while a 25 Hz display
    // keeps its 40 ms.
    const long long interval = std::max(window_.refreshNanoseconds(), SurfacePicture::kShortestInterval);
    return {window_.width(), window_.height(), std::chrono::nanoseconds(interval)};
}

void WindowPresenter::pump(std::chrono::milliseconds timeout) {
    if (!window_.isOpen()) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout.count())) == 1) {
        // Handling an event may close the window, so the loop below asks again before each further
        // event.
        handle(event);
        while (window_.isOpen() && SDL_PollEvent(&event) == 1) handle(event);
    }
    const std::lock_guard lock(mutex_);
    // Cleared after a timeout too. A wake() posted after the last poll leaves its event queued, so
    // the next pump() returns at once.
    wakePosted_ = false;
}

void WindowPresenter::wake() {
    const std::lock_guard lock(mutex_);
    // Wakes before the next clearing share one event, so a busy caller cannot fill SDL's queue. A
    // failed push leaves the flag unset, and the next call tries again.
    if (!sdlLive_ || wakePosted_) return;
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    if (SDL_PushEvent(&wake) == 1) wakePosted_ = true;
}

void WindowPresenter::handle(const SDL_Event& event) {
    window_.handleOwn(event);
    if (use_ == WindowUse::Saver) return handleAsSaver(event);
    const bool closing = event.type == SDL_QUIT ||
                         (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
    // A close request returns before the translator sees the event, so it yields no keys.
    if (closing) return keys_.pushClose();
    std::vector<std::optional<PcKey>> keys;
    translator_.feed(event, keys);
    for (const auto& key : keys) keys_.push(key);
}

void WindowPresenter::handleAsSaver(const SDL_Event& event) {
    // Motion events carry positions within the window; its origin lets them be related to desktop
    // coordinates. It stays 0, 0 for other events.
    SDL_Point origin{};
    if (event.type == SDL_MOUSEMOTION) {
        if (SDL_Window* window = SDL_GetWindowFromID(event.motion.windowID)) {
            SDL_GetWindowPosition(window, &origin.x, &origin.y);
        }
    }
    // Once ended, later events are no longer examined and the close is not pushed again.
    if (!saverEnded_ && saverInput_.ends(event, origin)) {
        saverEnded_ = true;
        keys_.pushClose();
    }
}

}  // namespace tavik::platform
