// The graphics picture in a desktop-fullscreen SDL window, in the 4:3 picture area with a black
// border. Used from one thread only, the one that started the program.
//
// The picture is scaled by nearest neighbour straight into the window's own surface, and only
// the rows that changed since the last frame are converted and sent to the display: no GL
// texture, no renderer.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/linux/window/black_displays.h"
#include "platform/shared/frame.h"
#include "platform/shared/picture_scaler.h"

namespace tavik::platform {

class SdlWindow {
public:
    // On SDL's display `display`, -1 the primary (SDL lists it first); the others black.
    explicit SdlWindow(int display = -1);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Starts SDL's video on X11 or Wayland (or the driver the user chose in SDL_VIDEODRIVER)
    // and shows the window, black; shows it again when hidden. False with SDL's reason when it
    // cannot.
    bool open(const char* title, std::string& why);
    // Unmaps the window and keeps it for the next graphics mode: destroying it could race with
    // a wake-up already on its way to it, an X error that ends the process.
    void hide();
    // Shown again after hide(), raised, with its picture.
    void reveal();
    // SDL's video torn down.
    void close();
    bool isOpen() const { return window_ != nullptr; }
    bool isShown() const { return visible_; }
    // The display's refresh interval in nanoseconds; 60 Hz when SDL does not know it.
    long long refreshNanoseconds() const { return refresh_; }

    // Shows `frame`, sending only the rows that differ from the last one shown.
    void present(const Frame& frame);
    // Exposure and resizing: the whole picture again.
    void handleOwn(const SDL_Event& event);

private:
    bool takeSurface();
    void drawAll();

    int display_;
    BlackDisplays others_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    long long refresh_ = 16'666'667;
    std::unique_ptr<Frame> shown_;  // the last frame presented
    bool haveShown_ = false;
    bool visible_ = false;
    PictureScaler scaler_;
};

}  // namespace tavik::platform
