#include "platform/host/sdl_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/pc/colour_level.h"

namespace tavik::platform {

SdlWindow::SdlWindow() : shown_(std::make_unique<Frame>()) {}

SdlWindow::~SdlWindow() { close(); }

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
    // Created at the desktop's size, which is right with and without a window manager.
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop.w,
                               desktop.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
    if (!window_) {
        why = SDL_GetError();
        close();
        return false;
    }
    if (desktop.refresh_rate > 0) refresh_ = 1'000'000'000LL / desktop.refresh_rate;
    // X11's own shared-memory image takes the rows as they are; SDL would otherwise put a GL
    // texture in between. Wayland has only the texture.
    const char* driver = SDL_GetCurrentVideoDriver();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, driver && std::strcmp(driver, "x11") == 0 ? "0" : "1");
    SDL_ShowCursor(SDL_DISABLE);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    if (!takeSurface()) {
        why = SDL_GetError();
        close();
        return false;
    }
    haveShown_ = false;
    drawAll();
    return true;
}

void SdlWindow::hide() {
    if (!window_) return;
    // SDL leaves fullscreen before it hides a window, and on X11 then waits up to 100 ms for a
    // window manager to answer, in vain when there is none. Withdrawn directly, it is gone at
    // once; SDL's own tear-down follows when nobody waits for it.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        XWithdrawWindow(display, info.info.x11.window, DefaultScreen(display));
        XSync(display, False);
        return;
    }
    SDL_HideWindow(window_);
}

void SdlWindow::close() {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    haveShown_ = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::takeSurface() {
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) return false;
    if (surface_->format->BytesPerPixel != 4) {
        SDL_SetError("the window's surface has %d bytes a pixel, not 4", surface_->format->BytesPerPixel);
        surface_ = nullptr;
        return false;
    }
    wholeDue_ = true;
    return true;
}

// The nearest source pixel of each area pixel, by pixel centres, as a GPU's nearest filter has it.
void SdlWindow::layOut() {
    area_ = PictureArea(surface_->w, surface_->h);
    const int w = shown_->width, h = shown_->height;
    sourceColumn_.resize(area_.w);
    for (int x = 0; x < area_.w; ++x) sourceColumn_[x] = static_cast<int>((2LL * x + 1) * w / (2LL * area_.w));
    firstRow_.assign(h + 1, area_.h);
    for (int y = area_.h - 1; y >= 0; --y) firstRow_[(2LL * y + 1) * h / (2LL * area_.h)] = y;
    for (int y = h - 1; y >= 0; --y) firstRow_[y] = std::min(firstRow_[y], firstRow_[y + 1]);
    scaled_.resize(area_.w);
}

void SdlWindow::drawAll() {
    if (!surface_) return;
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    if (haveShown_) {
        wholeDue_ = true;
        const Frame copy = *shown_;  // rare: exposure and resizing only
        present(copy);
        return;
    }
    SDL_UpdateWindowSurface(window_);
}

void SdlWindow::present(const Frame& frame) {
    if (!surface_) return;
    const bool whole = wholeDue_ || !haveShown_ || frame.width != shown_->width ||
                       frame.height != shown_->height || frame.palette != shown_->palette;
    if (whole) {
        shown_->width = frame.width;
        shown_->height = frame.height;
        layOut();
    }
    std::array<std::uint32_t, 256> colours;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb6 c = frame.palette[i];
        colours[i] = SDL_MapRGB(surface_->format, Level8(c.r), Level8(c.g), Level8(c.b));
    }
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    auto* base = static_cast<std::uint8_t*>(surface_->pixels);
    std::vector<SDL_Rect> rects;
    const int w = frame.width;
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* source = frame.row(y);
        if (!whole && std::memcmp(source, shown_->row(y), w) == 0) continue;
        for (int x = 0; x < area_.w; ++x) scaled_[x] = colours[source[sourceColumn_[x]]];
        const int top = firstRow_[y], bottom = firstRow_[y + 1];
        for (int row = top; row < bottom; ++row) {
            std::memcpy(base + static_cast<std::ptrdiff_t>(area_.y + row) * surface_->pitch + area_.x * 4,
                        scaled_.data(), scaled_.size() * 4);
        }
        if (top == bottom) continue;
        if (!rects.empty() && rects.back().y + rects.back().h == area_.y + top) {
            rects.back().h += bottom - top;
        } else {
            rects.push_back({area_.x, area_.y + top, area_.w, bottom - top});
        }
    }
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    std::memcpy(shown_->pixels.data(), frame.pixels.data(), static_cast<std::size_t>(w) * frame.height);
    shown_->palette = frame.palette;
    haveShown_ = true;
    if (whole && wholeDue_) {
        SDL_UpdateWindowSurface(window_);
    } else if (!rects.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
    wholeDue_ = false;
}

void SdlWindow::handleOwn(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || !isOpen()) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            if (takeSurface()) drawAll();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
            wholeDue_ = true;
            drawAll();
            break;
        default:
            break;
    }
}

}  // namespace tavik::platform
