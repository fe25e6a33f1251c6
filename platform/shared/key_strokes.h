// A key-down in the terms that choose its PC keystroke, whoever reported it: the window reads
// SDL's events into one, the page the browser's keyboard events, and both are classified here.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/backend.h"
#include "machine/keyboard.h"

namespace tavik::platform {

using namespace machine;

struct KeyDown {
    bool pause = false;                       // Pause / Break
    std::optional<PcSpecialKey> keypadDigit;  // a keypad digit or point: the grey key it is without NumLock
    std::optional<PcSpecialKey> special;      // a key by its meaning: Esc, Enter, arrows, F1..F12, keypad signs
    bool typesCharacter = false;              // the user's layout types a character with it
    char layoutAscii = 0;                     // that character, unshifted, when it is ASCII; else 0
    char us = 0;                              // the US layout's character of the key in this place; 0 if none
    bool shift = false, ctrl = false, alt = false, numLock = false;
};

// What a key-down gives by itself.
struct KeyDownResult {
    enum Kind : std::uint8_t { Key, Character, Nothing } kind = Nothing;
    PcKey key;  // for Key; for Character, the scan code of the key that types it
};

// Key: a PC key now. Character: a printable character, whose byte the caller takes from the
// character typed. Nothing: modifiers, locks, and combinations with no PC code.
KeyDownResult ClassifyKeyDown(const KeyDown& key);

}  // namespace tavik::platform
