// The graphics picture on an SDL window's own surface, in the 4:3 picture area with a black
// border, only the frame's damage converted and sent to the display. On a local X server with
// Render, the picture goes at its own size and the server scales it (x11_render_picture.h).
// Elsewhere it is scaled by nearest neighbour straight into the surface. No GL texture, no
// renderer: on Wayland the surface is memory of the program's own, handed over in buffers of its
// own (see wayland_buffers.h); on a local X server, memory shared with it (x11_shm_picture.h).
// Main thread only.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/linux/window/wayland_buffers.h"
#include "platform/linux/window/x11_render_picture.h"
#include "platform/linux/window/x11_shm_picture.h"
#include "platform/shared/frame.h"
#include "platform/shared/picture_scaler.h"

namespace tavik::platform {

class SurfacePicture {
public:
    // The shortest time between two pictures, in nanoseconds: at most 30 a second, for the show's
    // window as for the screen saver's. A picture costs the program and the X server about as much
    // at 30 a second as at 60, for what changed meanwhile is mostly the same tiles; the display's
    // own rate would double that.
    static constexpr long long kShortestInterval = 33'333'333;

    // The window's surface, taken again after each resize: the whole window is drawn next.
    // False with the reason when there is none or it has not 2 or 4 bytes a pixel (TrueColor of
    // 15 to 32 bits: the palette is converted to its masks); 30-bit windows are drawn only where
    // the X server scales.
    bool take(SDL_Window* window, std::string& why);
    void drop();
    bool has() const { return surface_ != nullptr || onX11Render_; }
    // The X server scales the picture (x11_render_picture.h).
    bool scaledByServer() const { return onX11Render_; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }

    // Draws `frame`, only the rows that differ from `before` where it is the frame drawn last.
    void present(const Frame& frame, const Frame* before);
    // The whole window on the next present().
    void forget() {
        whole_ = true;
        scaler_.forget();
    }
    // The border black and `frame` (none: only black), all of the window sent.
    void redraw(const Frame* frame);

private:
    // The surface the program scales into, when the X server does not scale.
    bool takeSurface(std::string& why);
    // The rectangles of the surface to the display: through SDL, the X server's shared memory,
    // or the Wayland buffers.
    void send(const std::vector<SDL_Rect>& rects);

    SDL_Window* window_ = nullptr;
    WaylandBuffers wayland_;
    bool onWayland_ = false;
    X11RenderPicture render_;
    bool onX11Render_ = false;
    X11ShmPicture x11_;
    bool onX11Shm_ = false;
    SDL_Surface* surface_ = nullptr;
    bool whole_ = true;  // the border too, and all of the window sent
    PictureScaler scaler_;
};

}  // namespace tavik::platform
