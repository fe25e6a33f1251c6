// The graphics screen: a desktop-fullscreen SDL window showing the indexed framebuffer through
// the palette, in the 4:3 picture area with a black border, presented at most once a refresh.
#pragma once

#include <SDL.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/host_clock.h"
#include "platform/video_memory.h"

namespace tavik::platform {

using EventHandler = std::function<void(const SDL_Event&)>;

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow() { close(); }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Starts SDL's video on X11 or Wayland (or the driver the user chose in SDL_VIDEODRIVER)
    // and shows the window, black. False with SDL's reason when it cannot.
    bool open(const char* title, std::string& why);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    // The framebuffer's size for the mode now shown.
    void setPictureSize(int width, int height);
    void markChanged() { changed_ = true; }
    // Presents when the picture changed and a refresh interval has passed since the last time.
    void presentIfDue(const VideoMemory& video, SteadyTime now);
    // When a due presentation can next happen; the far future when nothing changed.
    SteadyTime nextPresentation() const;

    // Hands every pending event to `handle`; looks after exposure and resizing itself.
    void pumpEvents(const EventHandler& handle);
    // Sleeps up to `timeout` for an event, then hands over all that are pending.
    void waitEvents(std::chrono::milliseconds timeout, const EventHandler& handle);

private:
    void present(const VideoMemory& video);
    void handleOwn(const SDL_Event& event);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    std::chrono::nanoseconds refresh_{16'666'667};
    SteadyTime lastPresent_{};
    bool changed_ = false;
};

}  // namespace tavik::platform
