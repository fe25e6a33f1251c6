// The graphics picture in a desktop-fullscreen SDL window, drawn on its own surface (see
// surface_picture.h). Used from one thread only, the one that started the program.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/linux/window/black_displays.h"
#include "platform/linux/window/surface_picture.h"
#include "platform/shared/frame.h"

namespace tavik::platform {

class SdlWindow {
public:
    // On SDL's display `display`, -1 the primary (SDL lists it first); the others black.
    explicit SdlWindow(int display = -1);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Starts SDL's video on X11 or Wayland (or the driver the user chose in SDL_VIDEODRIVER)
    // and shows the window, black; after hide(), shows it again, raised and with the keyboard.
    // False with SDL's reason when it cannot.
    bool open(const char* title, std::string& why);
    // Unmaps the window and keeps it for the next graphics mode: destroying it could race with
    // a wake-up already on its way to it, an X error that ends the process. The frames it was
    // given are forgotten.
    void hide();
    // SDL's video torn down.
    void close();
    bool isOpen() const { return window_ != nullptr; }
    bool isShown() const { return visible_; }
    // The display's refresh interval in nanoseconds; 60 Hz when SDL does not know it.
    long long refreshNanoseconds() const { return refresh_; }
    int width() const { return picture_.width(); }
    int height() const { return picture_.height(); }

    // Shows `frame`, sending only the rows that differ from `before` (see Presenter::present);
    // keeps a pointer to it, for exposures.
    void present(const Frame& frame, const Frame* before);
    // Exposure: the whole picture again. Resizing: a new surface, drawn whole next.
    void handleOwn(const SDL_Event& event);

private:
    int display_;
    BlackDisplays others_;
    SDL_Window* window_ = nullptr;
    long long refresh_ = 16'666'667;
    const Frame* shown_ = nullptr;  // the last frame presented, while it lasts
    bool visible_ = false;
    SurfacePicture picture_;
};

}  // namespace tavik::platform
