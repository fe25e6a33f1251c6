// The graphics picture in an X window made by someone else (a screen-saver daemon's, or the
// root window), in the 4:3 picture area with a black border. Main thread only.
//
// SDL draws through the window's own surface (surface_picture.h), which needs no GL visual. SDL
// sees no resize of a window it did not make: the window's size, its end and its exposures come
// to a connection of our own as events; a new size takes a new SDL window on the same X window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/linux/window/surface_picture.h"
#include "platform/shared/frame.h"

typedef struct _XDisplay Display;

namespace tavik::platform {

class ForeignWindow {
public:
    ForeignWindow();
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // `id` 0 is the root window. False with the reason: no display, a bad or vanished window, an
    // InputOnly one, one too large to draw into.
    bool open(std::uint32_t id, std::string& why);
    void close();
    bool isOpen() const { return window_ != nullptr; }
    // How often a picture is taken: the display's refresh, at most 30 times a second.
    long long refreshNanoseconds() const { return refresh_; }
    int width() const { return picture_.width(); }
    int height() const { return picture_.height(); }

    // Follows the window's size and redraws it whole when it was exposed, from the events that
    // have come; false once the window is gone, or with the reason when it grew too large to
    // draw into.
    bool follow(std::string& why);
    // Shows `frame`, sending only the rows that differ from `before` (see Presenter::present).
    void present(const Frame& frame, const Frame* before) { picture_.present(frame, before); }
    // The whole window again on the next present().
    void redrawAll() { picture_.forget(); }

private:
    bool attach(int width, int height, std::string& why);
    void detach();

    Display* display_ = nullptr;  // our own connection, for asking X; SDL draws on its own
    unsigned long xid_ = 0;
    SDL_Window* window_ = nullptr;
    int width_ = 0, height_ = 0;
    long long refresh_ = 16'666'667;
    SurfacePicture picture_;
};

}  // namespace tavik::platform
