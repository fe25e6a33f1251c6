// What the X server's shared-memory pictures (x11_shm_picture.h, x11_render_picture.h) share:
// the window they can draw into, and an image in memory shared with the server.
#pragma once

#include <SDL.h>

typedef struct _XDisplay Display;
struct _XImage;

namespace tavik::platform {

struct X11Window {
    Display* display = nullptr;
    unsigned long window = 0;
    int width = 0, height = 0;
    void* visual = nullptr;  // its Visual, which Xlib's header alone can name
};

// `window`'s X window on a local server with MIT-SHM, TrueColor (or SDL's linear DirectColor) and
// at most 8192x8192 pixels (a larger one is left to SDL's surface, and its refusal); false for any
// other. `eightBitChannels`: only a 24-bit visual of 8-bit channels, whose pixels the program
// writes itself; without it, any depth (the server converts, as Render does).
bool SharedMemoryWindow(SDL_Window* window, X11Window& out, bool eightBitChannels = true);

// A ZPixmap image of 24 bits in 32 (8-bit channels, whatever `visual`'s masks), its memory
// shared with the server.
class X11SharedImage {
public:
    X11SharedImage() = default;
    ~X11SharedImage() { drop(); }
    X11SharedImage(const X11SharedImage&) = delete;
    X11SharedImage& operator=(const X11SharedImage&) = delete;

    // False, with nothing left behind, when the memory cannot be had or the server refused it.
    bool make(Display* display, void* visual, int width, int height);
    // Detaches and frees the memory; waits for the server to let go of it.
    void drop();
    _XImage* get() const { return image_; }

private:
    Display* display_ = nullptr;
    _XImage* image_ = nullptr;
    void* memory_ = nullptr;
    bool attached_ = false;
};

}  // namespace tavik::platform
