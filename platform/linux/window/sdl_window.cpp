#include "platform/linux/window/sdl_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/linux/window/window_withdraw.h"
#include "platform/linux/window/xkb_guards.h"
#include "platform/linux/process/way_out.h"

namespace tavik::platform {
namespace {

// Xlib would print its own message and exit with the terminal still raw. Neither runs in a
// signal handler: Xlib calls them from the thread that found the fault, the main thread.
int OnLostDisplay(Display*) { EndForLostDisplay(); }
int OnProtocolError(Display*, XErrorEvent*) { EndForLostDisplay(); }

// SDL puts its own handlers in while it starts; ours replace them once it has.
void TakeXErrors() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    XSetIOErrorHandler(OnLostDisplay);
    XSetErrorHandler(OnProtocolError);
}

}  // namespace

SdlWindow::SdlWindow(int display) : display_(display) {}

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(const char* title, std::string& why) {
    if (visible_) return true;
    if (isOpen()) {
        visible_ = true;
        // Mapped directly: SDL may not have seen the withdrawal yet, and would take the window as shown.
        ShowAgain(window_);
        SDL_RaiseWindow(window_);
        // The keyboard is not given back on its own when there is no window manager.
        SDL_SetWindowInputFocus(window_);
        picture_.redraw(nullptr);
        return true;
    }
    // SDL would otherwise turn Ctrl+C in the terminal into a quit event, and with no display
    // fall back to a driver that shows nothing. SDL_VIDEODRIVER still overrides the hint.
    // Wayland lives in the runtime directory; without one, its library only adds its own
    // complaint to standard error.
    KeepXkbGuards();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("XDG_RUNTIME_DIR") ? "x11,wayland" : "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    const int display = std::max(display_, 0);
    if (const int displays = SDL_GetNumVideoDisplays(); display >= displays) {
        why = "there is no display " + std::to_string(display) + "; SDL lists " + std::to_string(displays);
        close();
        return false;
    }
    TakeXErrors();
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(display, &desktop) != 0) {
        why = SDL_GetError();
        close();
        return false;
    }
    // Created at the desktop's size, which is right with and without a window manager.
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                               desktop.w, desktop.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
    if (!window_) {
        why = SDL_GetError();
        close();
        return false;
    }
    if (desktop.refresh_rate > 0) refresh_ = 1'000'000'000LL / desktop.refresh_rate;
    // X11's own shared-memory image takes the rows as they are; SDL would otherwise put a GL
    // texture in between. Wayland has only the texture.
    const char* driver = SDL_GetCurrentVideoDriver();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, driver && std::strcmp(driver, "x11") == 0 ? "0" : "1");
    SDL_ShowCursor(SDL_DISABLE);
    others_.open(window_);  // first, so that the picture's window is the one raised, with the focus
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    if (!picture_.take(window_, why)) {
        close();
        return false;
    }
    // SDL starts text input only where it knows no on-screen keyboard: under a Wayland compositor
    // with text-input-v3 (sway, GNOME, KDE) it does not, and a letter then gives no text event.
    SDL_StartTextInput();
    shown_ = nullptr;
    visible_ = true;
    TakeXErrors();
    picture_.redraw(nullptr);
    return true;
}

void SdlWindow::hide() {
    if (!visible_) return;
    visible_ = false;
    shown_ = nullptr;
    // SDL leaves fullscreen before it hides a window, and on X11 then waits up to 100 ms for a
    // window manager to answer, in vain when there is none: withdrawn directly, it is gone at once.
    if (window_) HideAtOnce(window_);  // the picture first: what a user waits for
    others_.hide();
}

void SdlWindow::close() {
    others_.close();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    picture_.drop();
    shown_ = nullptr;
    visible_ = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::present(const Frame& frame, const Frame* before) {
    shown_ = &frame;
    picture_.present(frame, before);
}

void SdlWindow::handleOwn(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || !isOpen()) return;
    if (event.window.windowID != SDL_GetWindowID(window_)) return others_.handle(event);
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: {
            // The picture comes again with the new size; until there is one, black.
            std::string why;
            if (picture_.take(window_, why) && !shown_) picture_.redraw(nullptr);
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
            picture_.redraw(shown_);
            break;
        default:
            break;
    }
}

}  // namespace tavik::platform
