/*
 * Shows a window's picture on Wayland through two shared-memory buffers that take turns. The
 * caller draws into an ordinary memory surface, and send() brings one released buffer up to date
 * from it, then attaches, damages and commits. Two kinds of list keep this right: each buffer's
 * stale rectangles say what to copy into it, and unsent_ says what to declare as damage. A buffer
 * is busy from its commit until its release event is dispatched, which happens inside send().
 */
#include "platform/linux/window/wayland_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstring>

namespace tavik::platform {
namespace {

constexpr int kBytesPerPixel = 4;
// Past this many rectangles waiting, the whole picture is cheaper to keep track of.
constexpr std::size_t kMostRects = 64;

struct Found {
    wl_shm* shm = nullptr;
};

// Called for each global the compositor announces; the first wl_shm is bound and later ones are
// ignored.
void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto& found = *static_cast<Found*>(data);
    if (!found.shm && std::strcmp(interface, wl_shm_interface.name) == 0) {
        found.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
}
void Removed(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry = {Announced, Removed};

bool WaylandInfo(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND;
}

// `rects` cut to the surface added to `to`, which becomes the whole surface when it grows long.
void Add(std::vector<SDL_Rect>& to, const std::vector<SDL_Rect>& rects, const SDL_Surface* surface) {
    // Cutting to the surface keeps the row copies in send() inside both memories. Empty
    // intersections are left out. A 65th rectangle turns the list into one that covers everything.
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    for (SDL_Rect r : rects) {
        if (SDL_IntersectRect(&r, &whole, &r) == SDL_TRUE) to.push_back(r);
    }
    if (to.size() > kMostRects) to.assign(1, whole);
}

}  // namespace

bool WaylandBuffers::CanDraw(SDL_Window* window) {
    SDL_SysWMinfo info;
    return WaylandInfo(window, info);
}

// Runs only when queue_ is dispatched, so busy changes on the dispatching thread and needs no
// lock.
void WaylandBuffers::Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

bool WaylandBuffers::take(SDL_Window* window, std::string& why) {
    drop();
    SDL_SysWMinfo info;
    if (!WaylandInfo(window, info)) {
        why = "not a Wayland window";
        return false;
    }
    display_ = info.info.wl.display;
    wlSurface_ = info.info.wl.surface;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width <= 0 || height <= 0) {
        why = "the window has no size";
        return false;
    }
    // A queue of the program's own: SDL's pump reads the compositor's answers into it, and only
    // this dispatches them.
    queue_ = wl_display_create_queue(display_);
    wl_registry* registry = wl_display_get_registry(display_);
    // Objects made through the registry inherit its queue: wl_shm, then the pool, then the
    // buffers. That is how their release events reach queue_.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(registry), queue_);
    Found found;
    wl_registry_add_listener(registry, &kRegistry, &found);
    // Blocks until the compositor has answered, by which time its globals have been announced. The
    // registry is destroyed next because its listener points at a local variable.
    wl_display_roundtrip_queue(display_, queue_);
    wl_registry_destroy(registry);
    shm_ = found.shm;
    if (!shm_) {
        why = "the compositor offers no shared memory";
        drop();
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(width) * kBytesPerPixel;
    const std::size_t one = stride * static_cast<std::size_t>(height);
    // Both buffers lie end to end in one mapping. For 800 by 600 the stride is 3,200 bytes and one
    // buffer 1,920,000, so the mapping is 3,840,000 and the second buffer starts at 1,920,000.
    bytes_ = one * buffers_.size();
    const int fd = memfd_create("tavik-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes_)) != 0) {
        why = std::string("no shared memory for the picture: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        drop();
        return false;
    }
    memory_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory_ == MAP_FAILED) {
        // Reset before drop(), which would otherwise pass MAP_FAILED to munmap.
        memory_ = nullptr;
        why = std::string("no shared memory for the picture: ") + std::strerror(errno);
        close(fd);
        drop();
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bytes_));
    // The mapping and the pool each keep the memory alive without this descriptor.
    close(fd);
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        Buffer& b = buffers_[i];
        b.pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(memory_) + i * one);
        b.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * one), width, height,
                                             static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
        static const wl_buffer_listener listener = {Released};
        wl_buffer_add_listener(b.buffer, &listener, &b);
        b.busy = false;
        // A new buffer holds nothing of the picture, so its first use must copy everything.
        b.stale.assign(1, SDL_Rect{0, 0, width, height});
    }
    unsent_.assign(1, SDL_Rect{0, 0, width, height});
    // The buffers keep the pool's memory in use until they are destroyed themselves.
    wl_shm_pool_destroy(pool);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!surface_) {
        why = SDL_GetError();
        drop();
        return false;
    }
    return true;
}

// Works from any partly finished take(), since each member is checked first. Buffers and shm_ go
// before the queue they are attached to. The display and the window's wl_surface are SDL's and are
// left alone.
void WaylandBuffers::drop() {
    for (Buffer& b : buffers_) {
        if (b.buffer) wl_buffer_destroy(b.buffer);
        b = Buffer{};
    }
    if (memory_) munmap(memory_, bytes_);
    memory_ = nullptr;
    if (shm_) wl_shm_destroy(shm_);
    shm_ = nullptr;
    if (queue_) wl_event_queue_destroy(queue_);
    queue_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

void WaylandBuffers::send(const std::vector<SDL_Rect>& rects) {
    if (!surface_) return;
    // Each buffer lags by a different amount. With both up to date, rectangle A goes out in one
    // and stays stale in the other; when B follows in that other, A and B are copied but only B is
    // damage.
    for (Buffer& b : buffers_) Add(b.stale, rects, surface_);
    Add(unsent_, rects, surface_);
    // Handles releases already read from the connection, without waiting for more. It must come
    // before the search, or a returned buffer would still look busy.
    wl_display_dispatch_queue_pending(display_, queue_);
    Buffer* free = nullptr;
    for (Buffer& b : buffers_) {
        if (!b.busy) free = &b;
    }
    if (!free) return;  // both on screen: the changes wait for the next present
    const auto* from = static_cast<const std::uint8_t*>(surface_->pixels);
    auto* to = reinterpret_cast<std::uint8_t*>(free->pixels);
    // The buffer's rows are packed at this stride, while the surface's follow its pitch, so rows
    // are copied one by one.
    const std::size_t stride = static_cast<std::size_t>(surface_->w) * kBytesPerPixel;
    for (const SDL_Rect& r : free->stale) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(r.x) * kBytesPerPixel;
            std::memcpy(to + at, from + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface_->pitch) +
                                     static_cast<std::size_t>(r.x) * kBytesPerPixel,
                        static_cast<std::size_t>(r.w) * kBytesPerPixel);
        }
    }
    // Attach and damage are only pending state until the commit applies them together. Both lists
    // are cleared here and not earlier, so a call that finds no free buffer loses nothing.
    wl_surface_attach(wlSurface_, free->buffer, 0, 0);
    for (const SDL_Rect& r : unsent_) wl_surface_damage_buffer(wlSurface_, r.x, r.y, r.w, r.h);
    unsent_.clear();
    free->stale.clear();
    free->busy = true;
    wl_surface_commit(wlSurface_);
    // Requests gather in the client's own buffer; without the flush the commit could sit there
    // until something else sends it.
    wl_display_flush(display_);
}

}  // namespace tavik::platform
