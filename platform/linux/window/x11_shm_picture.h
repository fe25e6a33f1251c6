// The window's picture put into its X window from shared memory of the program's own, in one
// request a picture: the changed rectangles are the request's clip, so that each costs the X
// server a few instructions rather than a request of its own, as each does through SDL's surface.
// For X11 windows on a local server with MIT-SHM and a visual of 8-bit channels; elsewhere
// the picture goes through SDL's surface. Main thread only, on SDL's own connection.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/linux/window/x11_shared_image.h"

typedef struct _XGC* GC;

namespace tavik::platform {

class X11ShmPicture {
public:
    X11ShmPicture() = default;
    ~X11ShmPicture() { drop(); }
    X11ShmPicture(const X11ShmPicture&) = delete;
    X11ShmPicture& operator=(const X11ShmPicture&) = delete;

    // Memory of the window's size shared with the X server, and a surface over it to draw into.
    // False when it cannot be had (not X11, no MIT-SHM, a remote display, another visual, the
    // server refused the memory); nothing is left behind then.
    bool take(SDL_Window* window);
    void drop();
    SDL_Surface* surface() const { return surface_; }

    // Puts `rects` of the surface into the window, and returns once the X server has read them.
    void send(const std::vector<SDL_Rect>& rects);

private:
    Display* display_ = nullptr;
    unsigned long window_ = 0;
    GC gc_ = nullptr;
    X11SharedImage image_;
    SDL_Surface* surface_ = nullptr;
};

}  // namespace tavik::platform
