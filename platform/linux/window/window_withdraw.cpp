/*
 * Hides and shows a window by talking to the X server directly, and falls back on SDL's own calls
 * on other video systems or when SDL gives no window information.
 */
#include "platform/linux/window/window_withdraw.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace tavik::platform {

void HideAtOnce(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fails unless the version is filled in first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        XWindowAttributes attributes{};
        // The window manager hears of it on the window's own screen.
        const int screen = XGetWindowAttributes(display, info.info.x11.window, &attributes)
                               ? XScreenNumberOfScreen(attributes.screen)
                               : DefaultScreen(display);
        XWithdrawWindow(display, info.info.x11.window, screen);
        // Xlib buffers requests; this sends them and waits until the server has processed them.
        XSync(display, False);
        return;
    }
    SDL_HideWindow(window);
}

void ShowAgain(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XMapRaised(info.info.x11.display, info.info.x11.window);
        XSync(info.info.x11.display, False);
        return;
    }
    SDL_ShowWindow(window);
}

}  // namespace tavik::platform
