// Every display but the one the picture is on, black, for as long as the picture shows: with
// several monitors the picture has the one and the others do not show the desktop.
//
// Monitors of one X screen are SDL displays side by side, each given a black fullscreen SDL
// window. X screens of their own (no Xinerama) all start at (0, 0) for SDL, which then puts
// every window on the first; those get a plain black X window over their root instead.
#pragma once

#include <SDL.h>

#include <vector>

typedef struct _XDisplay Display;

namespace tavik::platform {

class BlackDisplays {
public:
    BlackDisplays() = default;
    ~BlackDisplays() { close(); }
    BlackDisplays(const BlackDisplays&) = delete;
    BlackDisplays& operator=(const BlackDisplays&) = delete;

    // With SDL's video started and the picture's window made, before it is shown.
    void open(SDL_Window* picture);
    void hide();
    void close();
    // Exposure: black again.
    void handle(const SDL_Event& event);

private:
    void openOtherScreens(SDL_Window* picture);
    static void paint(SDL_Window* window);

    std::vector<SDL_Window*> windows_;
    Display* display_ = nullptr;  // SDL's connection, for the other X screens' windows
    std::vector<unsigned long> screenWindows_;
};

}  // namespace tavik::platform
