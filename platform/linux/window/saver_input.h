// What ends the screen saver among its windows' events: any key (Shift alone too), a click, the
// wheel, a touch, the window's close, and a real move of the pointer: more than kPointerSlack
// pixels from where the pointer was first seen, so that the report of where it stands when a
// window appears over it, or a jitter of a pixel, does not.
#pragma once

#include <SDL.h>

#include <optional>

namespace tavik::platform {

class SaverInput {
public:
    static constexpr int kPointerSlack = 4;

    // Where the pointer stands when the saver starts, where the display can tell (X can,
    // Wayland cannot): else its first report is taken for it.
    void pointerAtStart(SDL_Point at) { first_ = at; }

    // `windowOrigin`: where the event's window has its top left on the desktop, so that the
    // pointer's places in the windows of several displays compare.
    bool ends(const SDL_Event& event, SDL_Point windowOrigin);

private:
    std::optional<SDL_Point> first_;
};

}  // namespace tavik::platform
