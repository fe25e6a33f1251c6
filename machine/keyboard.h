// The PC keyboard's codes: what each keystroke gives as character code and scan code.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/pc_key.h"

namespace tavik::machine {

// The modifier that picks a key's code; with several held, Alt counts over Ctrl over Shift.
enum class Modifier : std::uint8_t { None, Shift, Ctrl, Alt };

Modifier ModifierOf(bool shift, bool ctrl, bool alt);

// Keys outside the typing block, and the typing-block keys that give no printable character.
enum class PcSpecialKey : std::uint8_t {
    Esc, Backspace, Tab, Enter, KeypadEnter,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete,
    Keypad5, KeypadSlash, KeypadStar, KeypadMinus, KeypadPlus,
};

// nullopt: the combination has no code and the keyboard drops it.
std::optional<PcKey> SpecialStroke(PcSpecialKey key, Modifier modifier);

// Scan code of the typing-block key that gives `ascii` on the US layout, shifted or not; 0 if none.
std::uint8_t ScanOfAscii(char ascii);
// The unshifted US character of the typing-block key with scan code `scan`; 0 if none.
char AsciiOfScan(std::uint8_t scan);

// Ctrl with the typing-block key whose unshifted character is `base` (a lower-case letter,
// a digit or punctuation): Ctrl+A..Z give 1..26.
std::optional<PcKey> CtrlStroke(char base);
// Alt with the typing-block key of scan code `scan`: letters, digits and punctuation.
std::optional<PcKey> AltStroke(std::uint8_t scan);

}  // namespace tavik::machine
