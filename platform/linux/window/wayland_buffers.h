// The window's picture handed to a Wayland compositor in shared-memory buffers of its own, with
// only the changed rectangles copied and declared damaged.
//
// SDL 2.26 has no shared-memory window surface on Wayland: it puts every picture, whole, through
// a GL texture, which without a GPU is the whole window drawn again in software each time. Here
// the picture is drawn into memory of the
// program's own (surface()), and each present copies the rectangles changed since a buffer was
// last written into one the compositor has released, attaches it and commits. While the
// compositor holds both buffers the picture waits, its changes kept for the next present.
// Main thread only; SDL's event pump reads the compositor's answers.
#pragma once

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

struct wl_buffer;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;

namespace tavik::platform {

class WaylandBuffers {
public:
    WaylandBuffers() = default;
    ~WaylandBuffers() { drop(); }
    WaylandBuffers(const WaylandBuffers&) = delete;
    WaylandBuffers& operator=(const WaylandBuffers&) = delete;

    // Whether `window` is one of SDL's Wayland windows, which this can draw.
    static bool CanDraw(SDL_Window* window);

    // Buffers of the window's size, and the memory surface to draw into. False with the reason.
    bool take(SDL_Window* window, std::string& why);
    void drop();
    SDL_Surface* surface() const { return surface_; }

    // Hands the compositor `rects` of the surface (all of it: a single rectangle of its size).
    void send(const std::vector<SDL_Rect>& rects);

private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        std::uint32_t* pixels = nullptr;
        bool busy = false;              // the compositor's, until it releases it
        std::vector<SDL_Rect> stale;    // what changed since it was last written
    };
    static void Released(void* data, wl_buffer* buffer);

    wl_display* display_ = nullptr;
    wl_surface* wlSurface_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_shm* shm_ = nullptr;
    void* memory_ = nullptr;
    std::size_t bytes_ = 0;
    std::array<Buffer, 2> buffers_{};
    std::vector<SDL_Rect> unsent_;  // changed since the compositor was last given a buffer
    SDL_Surface* surface_ = nullptr;
};

}  // namespace tavik::platform
