#include "platform/host/sdl_window.h"

#include <cstdlib>

#include "platform/host/picture_area.h"
#include "platform/palette_convert.h"

namespace tavik::platform {

bool SdlWindow::open(const char* title, std::string& why) {
    if (isOpen()) return true;
    // SDL would otherwise turn Ctrl+C in the terminal into a quit event, and with no display
    // fall back to a driver that shows nothing. SDL_VIDEODRIVER still overrides the hint.
    // Wayland lives in the runtime directory; without one, its library only adds its own
    // complaint to standard error.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("XDG_RUNTIME_DIR") ? "x11,wayland" : "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        why = SDL_GetError();
        close();
        return false;
    }
    // Created at the desktop's size, which is right with and without a window manager; hidden
    // until the renderer exists, since creating a GL renderer re-creates a shown window.
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop.w,
                               desktop.h,
                               SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN |
                                   SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        why = SDL_GetError();
        close();
        return false;
    }
    if (desktop.refresh_rate > 0) refresh_ = std::chrono::nanoseconds(1'000'000'000 / desktop.refresh_rate);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    changed_ = true;
    lastPresent_ = {};
    return true;
}

void SdlWindow::close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    pictureWidth_ = pictureHeight_ = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::setPictureSize(int width, int height) {
    if (!isOpen()) return;
    if (width != pictureWidth_ || height != pictureHeight_) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
        if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        pictureWidth_ = width;
        pictureHeight_ = height;
    }
    changed_ = true;
}

SteadyTime SdlWindow::nextPresentation() const {
    if (!changed_ || !isOpen()) return SteadyTime::max();
    return lastPresent_ + refresh_;
}

void SdlWindow::presentIfDue(const VideoMemory& video, SteadyTime now) {
    if (changed_ && isOpen() && now >= lastPresent_ + refresh_) {
        present(video);
        lastPresent_ = now;
    }
}

void SdlWindow::present(const VideoMemory& video) {
    changed_ = false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_ && video.width == pictureWidth_ && video.height == pictureHeight_) {
        void* target = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &target, &pitch) == 0) {
            ConvertToArgb(video, static_cast<std::uint32_t*>(target), pitch);
            SDL_UnlockTexture(texture_);
        }
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer_, &width, &height);  // pixels, also on HiDPI screens
        const PixelRect area = PictureArea(width, height);
        const SDL_Rect dest{area.x, area.y, area.w, area.h};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    }
    SDL_RenderPresent(renderer_);
}

void SdlWindow::handleOwn(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            changed_ = true;
            break;
        default:
            break;
    }
}

void SdlWindow::pumpEvents(const EventHandler& handle) {
    if (!isOpen()) return;
    SDL_PumpEvents();
    SDL_Event event;
    while (isOpen() && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        handleOwn(event);
        handle(event);
    }
}

void SdlWindow::waitEvents(std::chrono::milliseconds timeout, const EventHandler& handle) {
    if (!isOpen()) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout.count())) == 1) {
        handleOwn(event);
        handle(event);
    }
    pumpEvents(handle);
}

}  // namespace tavik::platform
