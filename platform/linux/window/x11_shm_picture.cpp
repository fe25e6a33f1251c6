/*
 * Shows pictures by way of one block of memory seen as both an X image and an SDL surface. take()
 * makes the image, the graphics context and the surface; the caller draws into the surface, and
 * send() has the server copy the changed parts. The size is the window's at take() and does not
 * follow a later resize.
 */
#include "platform/linux/window/x11_shm_picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>

namespace tavik::platform {

bool X11ShmPicture::take(SDL_Window* window) {
    drop();
    X11Window target;
    if (!SharedMemoryWindow(window, target) || !image_.make(target.display, target.visual, target.width, target.height))
        return false;
    display_ = target.display;
    window_ = target.window;
    const _XImage* image = image_.get();
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    // The surface borrows the image's pixels; XRGB8888 fits the masks SharedMemoryWindow()
    // insisted on.
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(image->data, image->width, image->height, 32, image->bytes_per_line,
                                                  SDL_PIXELFORMAT_XRGB8888);
    if (!surface_) {
        drop();
        return false;
    }
    return true;
}

void X11ShmPicture::drop() {
    // Goes before the image, since its pixels are the shared memory that image_.drop() unmaps.
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (gc_) XFreeGC(display_, gc_);
    gc_ = nullptr;
    image_.drop();
    display_ = nullptr;
}

void X11ShmPicture::send(const std::vector<SDL_Rect>& rects) {
    if (!gc_ || rects.empty()) return;
    _XImage* image = image_.get();
    std::vector<XRectangle> clip;
    clip.reserve(rects.size());
    // Starts inside out, so that the first rectangle kept sets all four edges.
    int left = image->width, top = image->height, right = 0, bottom = 0;
    for (const SDL_Rect& r : rects) {
        const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        // A rectangle at x = -8 of width 24 becomes [0, 16).
        const int x1 = std::min(image->width, r.x + r.w), y1 = std::min(image->height, r.y + r.h);
        if (x0 >= x1 || y0 >= y1) continue;
        clip.push_back({static_cast<short>(x0), static_cast<short>(y0), static_cast<unsigned short>(x1 - x0),
                        static_cast<unsigned short>(y1 - y0)});
        left = std::min(left, x0), top = std::min(top, y0), right = std::max(right, x1), bottom = std::max(bottom, y1);
    }
    if (clip.empty()) return;
    XSetClipRectangles(display_, gc_, 0, 0, clip.data(), static_cast<int>(clip.size()), Unsorted);
    // The put spans the bounding box, the clip limits what is written: 16x16 at (0, 0) and at
    // (100, 50) make a 116x66 request that changes 512 pixels.
    XShmPutImage(display_, window_, gc_, image, left, top, left, top, static_cast<unsigned>(right - left),
                 static_cast<unsigned>(bottom - top), False);
    // The next picture is drawn into the same memory: the server must have read this one.
    XSync(display_, False);
}

}  // namespace tavik::platform
