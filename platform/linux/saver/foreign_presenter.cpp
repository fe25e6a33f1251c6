#include "platform/linux/saver/foreign_presenter.h"

namespace tavik::platform {
namespace {

using namespace std::chrono_literals;

// Exposures are seen (ForeignWindow::follow); this is for what draws into the window without
// one, such as the daemon that made it.
constexpr auto kWholeRedrawInterval = 10s;

}  // namespace

ForeignPresenter::ForeignPresenter(KeyQueue& keys, std::uint32_t windowId)
    : keys_(keys), windowId_(windowId), nextWhole_(std::chrono::steady_clock::now() + kWholeRedrawInterval) {}

void ForeignPresenter::present(const Frame& frame, const Frame* before) {
    if (!window_.isOpen() || gone_) return;
    if (const auto now = std::chrono::steady_clock::now(); now >= nextWhole_) {
        window_.redrawAll();
        nextWhole_ = now + kWholeRedrawInterval;
    }
    window_.present(frame, before);
}

// The window's events are read at each pump, so its end is noticed within the screen thread's
// longest wait.
void ForeignPresenter::pump(std::chrono::milliseconds timeout) {
    wakeup_.waitFor(timeout);
    if (!window_.isOpen() || gone_) return;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // its keys and mouse are not ours
    if (std::string why; !window_.follow(why)) {
        gone_ = true;
        keys_.pushClose(why);
    }
}

ScreenSize ForeignPresenter::size() const {
    return {window_.width(), window_.height(), std::chrono::nanoseconds(window_.refreshNanoseconds())};
}

}  // namespace tavik::platform
