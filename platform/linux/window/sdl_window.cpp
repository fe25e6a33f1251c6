#include "platform/linux/window/sdl_window.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/linux/window/window_withdraw.h"
#include "platform/linux/process/sudden_end.h"
#include "platform/pc/colour_level.h"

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

SdlWindow::SdlWindow(int display) : display_(display), shown_(std::make_unique<Frame>()) {}

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(const char* title, std::string& why) {
    if (visible_) return true;
    if (isOpen()) {
        ShowAgain(window_);
        visible_ = true;
        haveShown_ = false;
        drawAll();
        return true;
    }
    // SDL would otherwise turn Ctrl+C in the terminal into a quit event, and with no display
    // fall back to a driver that shows nothing. SDL_VIDEODRIVER still overrides the hint.
    // Wayland lives in the runtime directory; without one, its library only adds its own
    // complaint to standard error.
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
    if (!takeSurface()) {
        why = SDL_GetError();
        close();
        return false;
    }
    haveShown_ = false;
    visible_ = true;
    TakeXErrors();
    drawAll();
    return true;
}

void SdlWindow::hide() {
    if (!visible_) return;
    visible_ = false;
    // SDL leaves fullscreen before it hides a window, and on X11 then waits up to 100 ms for a
    // window manager to answer, in vain when there is none: withdrawn directly, it is gone at once.
    if (window_) HideAtOnce(window_);  // the picture first: what a user waits for
    others_.hide();
}

void SdlWindow::reveal() {
    if (!window_) return;
    visible_ = true;
    // Mapped directly: SDL may not have seen the withdrawal yet, and would take the window as shown.
    ShowAgain(window_);
    SDL_RaiseWindow(window_);
    // The keyboard is not given back on its own when there is no window manager.
    SDL_SetWindowInputFocus(window_);
    drawAll();
}

void SdlWindow::close() {
    others_.close();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    haveShown_ = false;
    visible_ = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::takeSurface() {
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) return false;
    if (surface_->format->BytesPerPixel != 4) {
        SDL_SetError("the window's surface has %d bytes a pixel, not 4", surface_->format->BytesPerPixel);
        surface_ = nullptr;
        return false;
    }
    scaler_.setSurface(static_cast<std::uint32_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch);
    return true;
}

// The border black and the picture again, all of the window sent.
void SdlWindow::drawAll() {
    if (!surface_) return;
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    scaler_.forget();
    if (haveShown_) {
        const Frame copy = *shown_;  // rare: exposure and resizing only
        present(copy);
    }
    SDL_UpdateWindowSurface(window_);
}

void SdlWindow::present(const Frame& frame) {
    if (!surface_) return;
    std::array<std::uint32_t, 256> colours;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb6 c = frame.palette[i];
        colours[i] = SDL_MapRGB(surface_->format, Level8(c.r), Level8(c.g), Level8(c.b));
    }
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    const std::vector<PixelRect> bands = scaler_.draw(frame, colours);
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (&frame != shown_.get()) *shown_ = frame;
    haveShown_ = true;
    if (bands.empty()) return;
    std::vector<SDL_Rect> rects;
    rects.reserve(bands.size());
    for (const PixelRect& b : bands) rects.push_back({b.x, b.y, b.w, b.h});
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SdlWindow::handleOwn(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || !isOpen()) return;
    if (event.window.windowID != SDL_GetWindowID(window_)) return others_.handle(event);
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            if (takeSurface()) drawAll();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
            drawAll();
            break;
        default:
            break;
    }
}

}  // namespace tavik::platform
