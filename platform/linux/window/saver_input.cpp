/*
 * Judges one event at a time; only pointer motion depends on earlier ones, measured from a first
 * place that motion never updates, so slow drift adds up.
 */
#include "platform/linux/window/saver_input.h"

#include <cstdlib>

namespace tavik::platform {

bool SaverInput::ends(const SDL_Event& event, SDL_Point windowOrigin) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_QUIT:
            return true;
        case SDL_WINDOWEVENT:
            return event.window.event == SDL_WINDOWEVENT_CLOSE;
        case SDL_MOUSEMOTION: {
            // A touch screen's emulated pointer comes with its own finger events.
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            const SDL_Point at{windowOrigin.x + event.motion.x, windowOrigin.y + event.motion.y};
            if (!first_) {
                first_ = at;
                return false;
            }
            // Each axis counts alone: from (100, 100), a move to (104, 104) does not end it, (105,
            // 100) does.
            return std::abs(at.x - first_->x) > kPointerSlack || std::abs(at.y - first_->y) > kPointerSlack;
        }
        default:
            return false;
    }
}

}  // namespace tavik::platform
