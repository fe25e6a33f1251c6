/*
 * Draws a paletted frame into an SDL window by one of four routes, chosen when the window is
 * taken: Wayland buffers, scaling by the X server, shared memory with it, or SDL's own surface.
 * Server scaling leaves surface_ null; the other three share one path, in which the frame is
 * scaled into surface_ and the changed rectangles go through send(). The flag whole_ ties the
 * calls together: taking or forgetting sets it, and a completed full draw clears it. take() must
 * succeed before anything is drawn.
 */
#include "platform/linux/window/surface_picture.h"

#include <array>
#include <vector>

#include "machine/colour_level.h"
#include "platform/linux/window/display_colours.h"
#include "platform/shared/presenter.h"

namespace tavik::platform {

using namespace machine;

namespace {

// A rectangle in the clip of one request costs the X server little more than its pixels.
constexpr long long kClippedRectangleCost = 256;

}  // namespace

// Wayland is settled first, and its failure is final: no X11 route is tried for such a window.
// Server scaling comes next, and takeSurface() is reached only when that is not available.
bool SurfacePicture::take(SDL_Window* window, std::string& why) {
    window_ = window;
    onWayland_ = WaylandBuffers::CanDraw(window);
    if (onWayland_ && !wayland_.take(window, why)) {
        surface_ = nullptr;
        return false;
    }
    whole_ = true;
    onX11Render_ = !onWayland_ && render_.take(window);
    if (onX11Render_) {
        x11_.drop();
        onX11Shm_ = false;
        surface_ = nullptr;
        return true;
    }
    return takeSurface(why);
}

bool SurfacePicture::takeSurface(std::string& why) {
    SDL_Window* window = window_;
    onX11Shm_ = !onWayland_ && x11_.take(window);
    // One request a picture whatever the rectangles: they may be many and tight.
    scaler_.setRectangleCost(onX11Shm_ ? kClippedRectangleCost : PictureScaler::kRectangleCost);
    // The surface belongs to whichever route made it, so this class never frees it and only
    // forgets the pointer.
    surface_ = onWayland_ ? wayland_.surface() : onX11Shm_ ? x11_.surface() : SDL_GetWindowSurface(window);
    if (!surface_) {
        why = SDL_GetError();
        // SDL's reason does not say that the display's colours are what it cannot draw.
        if (const std::string colours = onWayland_ ? "" : UndrawableColours(); !colours.empty()) why = colours;
        return false;
    }
    const SDL_PixelFormat& format = *surface_->format;
    // An 8-bit palette surface has 1 byte a pixel and is refused here, as is a packed one of 3
    // bytes.
    if (format.BytesPerPixel != 4 && format.BytesPerPixel != 2) {
        why = std::string(kUndrawableColours) + std::to_string(format.BitsPerPixel) + "-bit" +
              (format.palette ? " PseudoColor" : "") + ": only TrueColor of 15 to 32 bits is drawn";
        surface_ = nullptr;
        return false;
    }
    scaler_.setSurface(surface_->pixels, surface_->w, surface_->h, surface_->pitch, format.BytesPerPixel);
    whole_ = true;
    return true;
}

// Afterwards has() is false, so present() and redraw() return without touching a window until the
// next take().
void SurfacePicture::drop() {
    wayland_.drop();
    render_.drop();
    onX11Render_ = false;
    x11_.drop();
    onX11Shm_ = false;
    window_ = nullptr;
    surface_ = nullptr;
}

void SurfacePicture::send(const std::vector<SDL_Rect>& rects) {
    if (onWayland_) return wayland_.send(rects);
    if (onX11Shm_) return x11_.send(rects);
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SurfacePicture::present(const Frame& frame, const Frame* before) {
    if (onX11Render_) {
        std::array<std::uint32_t, 256> colours;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const Rgb6 c = frame.palette[i];
            // Packed as 0x00RRGGBB whatever the window's masks: levels 255, 128, 0 give 0xFF8000.
            // The server converts from that.
            colours[i] = std::uint32_t{Level8(c.r)} << 16 | std::uint32_t{Level8(c.g)} << 8 | Level8(c.b);
        }
        if (render_.present(frame, whole_ ? nullptr : before, colours, whole_)) {
            whole_ = false;
            return;
        }
        // The server would not take the picture's memory: scaled here from now on.
        render_.drop();
        onX11Render_ = false;
        // takeSurface() sets whole_ again, so the same call goes on to draw this frame in full,
        // border included. If it fails, surface_ is null and later calls draw nothing.
        if (std::string why; !takeSurface(why)) return;
    }
    if (!surface_) return;
    std::array<std::uint32_t, 256> colours;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb6 c = frame.palette[i];
        colours[i] = SDL_MapRGB(surface_->format, Level8(c.r), Level8(c.g), Level8(c.b));
    }
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    // Black goes in before the picture, since the scaler's rectangles do not account for the
    // border; for the same reason the whole surface is sent below, not the bands.
    if (whole_) SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    const std::vector<PixelRect> bands = scaler_.draw(frame, whole_ ? nullptr : before, colours);
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (whole_) {
        send({SDL_Rect{0, 0, surface_->w, surface_->h}});
        whole_ = false;
        return;
    }
    if (bands.empty()) return;
    std::vector<SDL_Rect> rects;
    rects.reserve(bands.size());
    for (const PixelRect& b : bands) rects.push_back({b.x, b.y, b.w, b.h});
    send(rects);
}

void SurfacePicture::redraw(const Frame* frame) {
    if (!has()) return;
    forget();
    if (frame) return present(*frame, nullptr);
    // There is no surface_ on this route. clear() also zeroes the serial of the drawn frame, so
    // the next present() uploads the entire picture although whole_ is false.
    if (onX11Render_) {
        render_.clear();
        whole_ = false;
        return;
    }
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    send({SDL_Rect{0, 0, surface_->w, surface_->h}});
    whole_ = false;
}

}  // namespace tavik::platform
