#include "platform/linux/saver/foreign_window.h"

#include "platform/linux/window/display_colours.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>

#include "platform/linux/process/way_out.h"

namespace tavik::platform {
namespace {

// Xlib's own handler ends the process on any error. Drawing on a window that has just gone
// fails for a moment before we notice; that error is expected and only remembered.
std::atomic<int> lastXError{0};
int RememberXError(Display*, XErrorEvent* error) {
    lastXError = error->error_code;
    return 0;
}

// A lost connection, on either ours or SDL's: Xlib's own handler would print its message and
// exit with 1. Called on the main thread, which found the fault.
int OnLostDisplay(Display*) { EndForLostDisplay(); }

// SDL's start-up may put Xlib's handlers back: taken again after it.
void TakeXErrors() {
    XSetErrorHandler(RememberXError);
    XSetIOErrorHandler(OnLostDisplay);
}

bool WindowAttributes(Display* display, unsigned long xid, XWindowAttributes& attributes) {
    lastXError = 0;
    const bool ok = XGetWindowAttributes(display, xid, &attributes) != 0;
    XSync(display, False);
    return ok && lastXError == 0;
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
    TakeXErrors();
    xid_ = id != 0 ? id : DefaultRootWindow(display_);
    // Its size, its end and its exposures come as events, asked for before the window is first
    // looked at, so that none is missed; a window already gone fails that look.
    XSelectInput(display_, xid_, StructureNotifyMask | ExposureMask);
    XWindowAttributes attributes{};
    if (!WindowAttributes(display_, xid_, attributes)) {
        why = "no X window " + std::to_string(xid_);
        close();
        return false;
    }
    // It takes input only: SDL would take it, and nothing drawn would ever show.
    if (attributes.c_class == InputOnly) {
        why = "X window " + std::to_string(xid_) + " is InputOnly: nothing can be drawn into it";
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
    TakeXErrors();
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.refresh_rate > 0)
        refresh_ = 1'000'000'000LL / desktop.refresh_rate;
    refresh_ = std::max(refresh_, SurfacePicture::kShortestInterval);
    if (!attach(attributes.width, attributes.height, why)) {
        close();
        return false;
    }
    return true;
}

bool ForeignWindow::attach(int width, int height, std::string& why) {
    window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(xid_));
    if (!window_ || lastXError != 0) {
        why = window_ ? "X window " + std::to_string(xid_) + " cannot be drawn into" : SDL_GetError();
        if (const std::string colours = UndrawableColours(xid_); !window_ && !colours.empty())
            why = "X window " + std::to_string(xid_) + " cannot be drawn into: " + colours;
        return false;
    }
    // A surface of the window's whole size: one too large for memory (or for SDL's sizes, past
    // 2 GiB) fails here, at the start or when the window grows.
    if (std::string cause; !picture_.take(window_, cause)) {
        why = "X window " + std::to_string(xid_) + " of " + std::to_string(width) + "x" + std::to_string(height) +
              " pixels cannot be drawn into: " + cause;
        return false;
    }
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

bool ForeignWindow::follow(std::string& why) {
    if (!isOpen()) return false;
    int width = width_, height = height_;
    // Only what has come: no round trip to the server a picture.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.xany.window != xid_) continue;
        if (event.type == DestroyNotify) return false;
        if (event.type == ConfigureNotify) width = event.xconfigure.width, height = event.xconfigure.height;
        if (event.type == Expose && event.xexpose.count == 0) picture_.forget();
    }
    if (width == width_ && height == height_) return true;
    detach();
    return attach(width, height, why);
}

}  // namespace tavik::platform
