// SDL's key and text events as PC keystrokes: one keystroke, one key.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "machine/backend.h"
#include "platform/shared/key_strokes.h"

namespace tavik::platform {

using namespace machine;

// The key-down read as shared/key_strokes.h has it. A Character's text comes as a following
// text event.
KeyDownResult ClassifyKeyDown(const SDL_Keysym& keysym);

// Pairs key-downs with the text events that follow them.
class KeyTranslator {
public:
    // Appends the keys of one event; a typed character with no PC byte is a nullopt.
    void feed(const SDL_Event& event, std::vector<std::optional<PcKey>>& out);

private:
    // A key-down that was a key by itself: the text SDL may send with it is not a second key.
    bool swallowText_ = false;
    std::uint8_t pendingScan_ = 0;
};

}  // namespace tavik::platform
