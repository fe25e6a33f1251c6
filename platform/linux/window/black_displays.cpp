/*
 * Covers the other displays in two passes: SDL windows for displays that lie beside the picture's,
 * then plain X windows for the other screens of the same X server. The two kinds are kept in
 * separate lists, because hiding and destroying go through SDL for one and Xlib for the other. The
 * X windows use the connection of the picture's window, so close() has to run before SDL's video
 * is shut down. Exposure events repaint only the SDL windows.
 */
#include "platform/linux/window/black_displays.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/linux/window/window_withdraw.h"

namespace tavik::platform {

void BlackDisplays::open(SDL_Window* picture) {
    const int shown = SDL_GetWindowDisplayIndex(picture);
    SDL_Rect shownBounds{};
    SDL_GetDisplayBounds(shown, &shownBounds);
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        SDL_Rect bounds{};
        if (d == shown || SDL_GetDisplayBounds(d, &bounds) != 0) continue;
        // Displays side by side do not overlap: 1920 wide at x 0 and another at x 1920 share no
        // pixel, so the second gets a window. Two that both start at (0, 0) do overlap and are
        // left out here, since an SDL window could land on top of the picture.
        if (SDL_HasIntersection(&bounds, &shownBounds)) continue;  // another X screen: below
        SDL_Window* window = SDL_CreateWindow("tavik (black)", SDL_WINDOWPOS_CENTERED_DISPLAY(d),
                                              SDL_WINDOWPOS_CENTERED_DISPLAY(d), bounds.w, bounds.h,
                                              SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
        if (!window) continue;  // that display keeps showing the desktop; the picture still shows
        windows_.push_back(window);
        paint(window);
    }
    openOtherScreens(picture);
}

void BlackDisplays::openOtherScreens(SDL_Window* picture) {
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to know its layout, so it has to be filled in before
    // the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(picture, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // Borrowed from SDL: it is used for the windows below and never closed here.
    display_ = info.info.x11.display;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, info.info.x11.window, &attributes)) return;
    const int pictureScreen = XScreenNumberOfScreen(attributes.screen);
    for (int s = 0; s < ScreenCount(display_); ++s) {
        if (s == pictureScreen) continue;
        XSetWindowAttributes set{};
        // Pixel values belong to a screen, so black is asked for each one. As the window's
        // background it is painted by the X server itself, which is why these windows need no
        // exposure handling.
        set.background_pixel = BlackPixel(display_, s);
        set.override_redirect = True;  // over everything, and no window manager's frame
        const Window window = XCreateWindow(display_, RootWindow(display_, s), 0, 0, DisplayWidth(display_, s),
                                            DisplayHeight(display_, s), 0, CopyFromParent, InputOutput,
                                            CopyFromParent, CWBackPixel | CWOverrideRedirect, &set);
        XMapRaised(display_, window);
        screenWindows_.push_back(window);
    }
    // Xlib buffers requests; without the flush the windows could appear only at some later call.
    XFlush(display_);
}

void BlackDisplays::paint(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
}

void BlackDisplays::hide() {
    for (SDL_Window* window : windows_) HideAtOnce(window);
    for (const unsigned long window : screenWindows_) XUnmapWindow(display_, window);
    // Sends the buffered unmaps and waits until the server has handled them, so the screens are
    // uncovered when this returns.
    if (display_) XSync(display_, False);
}

// May be called repeatedly, as the destructor does after an explicit close: the lists are then
// empty and display_ is null, so nothing is destroyed twice.
void BlackDisplays::close() {
    for (SDL_Window* window : windows_) SDL_DestroyWindow(window);
    windows_.clear();
    for (const unsigned long window : screenWindows_) XDestroyWindow(display_, window);
    if (display_) XSync(display_, False);
    screenWindows_.clear();
    display_ = nullptr;
}

void BlackDisplays::handle(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT) return;
    const auto e = event.window.event;
    if (e != SDL_WINDOWEVENT_EXPOSED && e != SDL_WINDOWEVENT_SIZE_CHANGED && e != SDL_WINDOWEVENT_RESTORED) return;
    for (SDL_Window* window : windows_) {
        if (SDL_GetWindowID(window) == event.window.windowID) paint(window);
    }
}

}  // namespace tavik::platform
