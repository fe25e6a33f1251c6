#include "platform/linux/saver/foreign_window.h"

#include <X11/Xlib.h>

#include <atomic>

namespace tavik::platform {
namespace {

// Xlib's own handler ends the process on any error. Drawing on a window that has just gone
// fails for a moment before we notice; that error is expected and only remembered.
std::atomic<int> lastXError{0};
int RememberXError(Display*, XErrorEvent* error) {
    lastXError = error->error_code;
    return 0;
}

bool AskGeometry(Display* display, unsigned long xid, int& width, int& height) {
    lastXError = 0;
    XWindowAttributes attributes{};
    const bool ok = XGetWindowAttributes(display, xid, &attributes) != 0;
    XSync(display, False);
    if (!ok || lastXError != 0) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

}  // namespace

ForeignWindow::ForeignWindow() = default;

ForeignWindow::~ForeignWindow() { close(); }

bool ForeignWindow::open(std::uint32_t id, std::string& why) {
    if (isOpen()) return true;
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        why = "cannot open the X display";
        return false;
    }
    XSetErrorHandler(RememberXError);
    xid_ = id != 0 ? id : DefaultRootWindow(display_);
    int width = 0, height = 0;
    if (!AskGeometry(display_, xid_, width, height)) {
        why = "no X window " + std::to_string(xid_);
        close();
        return false;
    }
    // The daemon decides when the screen saver runs, and SDL's signal handlers are not ours.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        close();
        return false;
    }
    XSetErrorHandler(RememberXError);  // SDL's start-up may have put Xlib's back
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.refresh_rate > 0)
        refresh_ = 1'000'000'000LL / desktop.refresh_rate;
    if (!attach(width, height, why)) {
        close();
        return false;
    }
    return true;
}

bool ForeignWindow::attach(int width, int height, std::string& why) {
    window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(xid_));
    if (!window_ || lastXError != 0) {
        why = window_ ? "X window " + std::to_string(xid_) + " cannot be drawn into" : SDL_GetError();
        return false;
    }
    if (!picture_.take(window_, why)) return false;
    width_ = width;
    height_ = height;
    return true;
}

void ForeignWindow::detach() {
    // SDL leaves an X window it did not make alone.
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    picture_.drop();
}

void ForeignWindow::close() {
    detach();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
}

bool ForeignWindow::follow() {
    if (!isOpen()) return false;
    int width = 0, height = 0;
    if (!AskGeometry(display_, xid_, width, height)) return false;
    if (width == width_ && height == height_) return true;
    detach();
    std::string why;
    return attach(width, height, why);
}

}  // namespace tavik::platform
