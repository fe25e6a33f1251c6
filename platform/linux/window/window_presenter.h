// The window as a presenter: SDL's events waited for and handled here, the window's keys and
// its close fed to the queue; woken from another thread by an event of its own.
//
// As the screen saver (WindowUse::Saver) it gives no keys: what ends the saver (see
// saver_input.h) is the queue's close request, and the display's idle handling is left alone,
// so that the idle daemon's later steps (the screens' power, a locker) still come.
#pragma once

#include <mutex>

#include "platform/linux/window/saver_input.h"
#include "platform/linux/window/sdl_keys.h"
#include "platform/linux/window/sdl_window.h"
#include "platform/shared/key_queue.h"
#include "platform/shared/presenter.h"

namespace tavik::platform {

enum class WindowUse { Show, Saver };

class WindowPresenter final : public Presenter {
public:
    // `display`: SDL's display for the window, -1 the primary; the others are black meanwhile.
    explicit WindowPresenter(KeyQueue& keys, int display = -1, WindowUse use = WindowUse::Show);

    bool open(std::string& why) override;
    void present(const Frame& frame, const Frame* before) override { window_.present(frame, before); }
    void pump(std::chrono::milliseconds timeout) override;
    ScreenSize size() const override;
    // Hidden, not destroyed: the process ends without SDL's tear-down, the X server's or the
    // compositor's to do.
    void close() override;
    void wake() override;

private:
    void handle(const SDL_Event& event);
    void handleAsSaver(const SDL_Event& event);

    KeyQueue& keys_;
    const WindowUse use_;
    std::mutex mutex_;
    bool sdlLive_ = false;    // under mutex_: SDL's events may be pushed to wake the pump
    bool wakePosted_ = false;
    SdlWindow window_;
    KeyTranslator translator_;
    SaverInput saverInput_;
    bool saverEnded_ = false;
};

}  // namespace tavik::platform
