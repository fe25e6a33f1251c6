// The window's picture sent at its own size and scaled by the X server: the damaged rectangles
// of the picture go from shared memory into a pixmap of the picture's size, and the server scales
// them into the window with the Render extension, its nearest filter set so that every window
// pixel shows the picture pixel PictureScaler's would (nearest_transform.h). For X11 windows on
// a local server with MIT-SHM and Render 0.6, of a TrueColor visual with channels of 8 bits or
// more: the server converts the picture's 8-bit channels to the window's (30-bit windows, which
// SDL cannot draw, are drawn only this way). Elsewhere the picture is scaled by the program
// (x11_shm_picture.h, SDL's surface). Main thread only.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/linux/window/x11_shared_image.h"
#include "platform/shared/frame.h"
#include "platform/shared/picture_area.h"

typedef struct _XGC* GC;

namespace tavik::platform {

class X11RenderPicture {
public:
    X11RenderPicture() = default;
    ~X11RenderPicture() { drop(); }
    X11RenderPicture(const X11RenderPicture&) = delete;
    X11RenderPicture& operator=(const X11RenderPicture&) = delete;

    // False, with nothing left behind, when the window cannot be drawn this way.
    bool take(SDL_Window* window);
    void drop();
    bool has() const { return display_ != nullptr; }

    // Draws `frame`, each colour index through `colours`: only its damage where `before` is the
    // frame drawn last, and the border black too when `whole`. Returns once the server has
    // read the picture. False when the server refused the picture's memory: nothing is drawn.
    bool present(const Frame& frame, const Frame* before, const std::array<std::uint32_t, 256>& colours,
                 bool whole);
    // All of the window black.
    void clear();

private:
    bool size(int width, int height);
    void dropPicture();
    void fill();
    void upload(const Frame& frame, const Frame* before, std::vector<PixelRect>& parts,
                const std::array<std::uint32_t, 256>& colours);

    Display* display_ = nullptr;
    unsigned long window_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    unsigned long windowPicture_ = 0;
    PixelRect area_{};
    // The picture's size: its shared memory, pixmap and scaled picture.
    int width_ = 0, height_ = 0;
    X11SharedImage image_;
    void* visual_ = nullptr;
    unsigned long pixmap_ = 0;
    unsigned long pixmapPicture_ = 0;
    GC gc_ = nullptr;
    std::vector<int> firstColumn_, firstRow_;
    // What the window shows.
    std::uint64_t drawnSerial_ = 0;
    std::array<std::uint32_t, 256> drawnColours_{};
};

}  // namespace tavik::platform
