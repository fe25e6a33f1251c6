// SDL's key and text events as PC keystrokes: one keystroke, one key.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace tavik::platform {

// What a key-down gives by itself.
struct KeyDownResult {
    enum Kind : std::uint8_t { Key, Character, Nothing } kind = Nothing;
    PcKey key;  // for Key; for Character, the scan code of the key that types it
};

// Key: a PC key now. Character: a printable character, which SDL delivers as a following text
// event. Nothing: modifiers, locks, and combinations with no PC code.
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
