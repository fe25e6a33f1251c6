// Windows' keystrokes (a window's WM_KEYDOWN and WM_CHAR, a console's key events) as PC
// keystrokes: one keystroke, one key.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/backend.h"
#include "platform/shared/key_strokes.h"

namespace tavik::platform {

using namespace machine;

// A key going down, as both a window and a console report it.
struct VkStroke {
    int vk = 0;               // the virtual-key code
    std::uint8_t scan = 0;    // the hardware scan code: the PC's own, set 1
    bool extended = false;    // the grey keys, and the keypad's Enter and slash
    bool shift = false, ctrl = false, alt = false;
    char base = 0;            // the key's unshifted character in the user's layout; 0 if none
};

// The key-down in the terms of the keys' shared classification. Its Character is one the
// layout types, which comes as WM_CHAR (or in the console's event) with it.
KeyDown KeyDownOf(const VkStroke& stroke);

// Pairs key-downs with the characters that follow them.
class VkTranslator {
public:
    // Appends what the key-down gives by itself.
    void keyDown(const VkStroke& stroke, std::vector<std::optional<PcKey>>& out);
    // A typed UTF-16 unit; a character with no PC byte is a nullopt (a bell).
    void character(char16_t unit, std::vector<std::optional<PcKey>>& out);

private:
    bool swallow_ = false;  // the key-down was a key by itself: its WM_CHAR is no second key
    std::uint8_t pendingScan_ = 0;
    char16_t highSurrogate_ = 0;
};

}  // namespace tavik::platform
