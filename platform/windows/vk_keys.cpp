#include "platform/windows/vk_keys.h"

#include <windows.h>

#include "machine/codepage437.h"
#include "machine/keyboard.h"

namespace tavik::platform {

using namespace machine;
namespace {

std::optional<PcSpecialKey> GreyKeyOf(int vk) {
    switch (vk) {
        case VK_HOME: return PcSpecialKey::Home;
        case VK_UP: return PcSpecialKey::Up;
        case VK_PRIOR: return PcSpecialKey::PageUp;
        case VK_LEFT: return PcSpecialKey::Left;
        case VK_RIGHT: return PcSpecialKey::Right;
        case VK_END: return PcSpecialKey::End;
        case VK_DOWN: return PcSpecialKey::Down;
        case VK_NEXT: return PcSpecialKey::PageDown;
        case VK_INSERT: return PcSpecialKey::Insert;
        case VK_DELETE: return PcSpecialKey::Delete;
        default: return std::nullopt;
    }
}

std::optional<PcSpecialKey> SpecialOf(int vk, bool extended) {
    switch (vk) {
        case VK_ESCAPE: return PcSpecialKey::Esc;
        case VK_BACK: return PcSpecialKey::Backspace;
        case VK_TAB: return PcSpecialKey::Tab;
        case VK_RETURN: return extended ? PcSpecialKey::KeypadEnter : PcSpecialKey::Enter;
        case VK_DIVIDE: return PcSpecialKey::KeypadSlash;
        case VK_MULTIPLY: return PcSpecialKey::KeypadStar;
        case VK_SUBTRACT: return PcSpecialKey::KeypadMinus;
        case VK_ADD: return PcSpecialKey::KeypadPlus;
        default: break;
    }
    if (vk >= VK_F1 && vk <= VK_F12) return static_cast<PcSpecialKey>(static_cast<int>(PcSpecialKey::F1) + (vk - VK_F1));
    return std::nullopt;
}

// The keypad's digits with NumLock, as the grey key each is without it.
std::optional<PcSpecialKey> KeypadDigitOf(int vk) {
    switch (vk) {
        case VK_NUMPAD7: return PcSpecialKey::Home;
        case VK_NUMPAD8: return PcSpecialKey::Up;
        case VK_NUMPAD9: return PcSpecialKey::PageUp;
        case VK_NUMPAD4: return PcSpecialKey::Left;
        case VK_NUMPAD5: return PcSpecialKey::Keypad5;
        case VK_NUMPAD6: return PcSpecialKey::Right;
        case VK_NUMPAD1: return PcSpecialKey::End;
        case VK_NUMPAD2: return PcSpecialKey::Down;
        case VK_NUMPAD3: return PcSpecialKey::PageDown;
        case VK_NUMPAD0: return PcSpecialKey::Insert;
        case VK_DECIMAL: return PcSpecialKey::Delete;
        default: return std::nullopt;
    }
}

bool IsModifierOrLock(int vk) {
    switch (vk) {
        case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
        case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
        case VK_MENU: case VK_LMENU: case VK_RMENU:
        case VK_LWIN: case VK_RWIN: case VK_APPS:
        case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
            return true;
        default:
            return false;
    }
}

}  // namespace

KeyDown KeyDownOf(const VkStroke& s) {
    KeyDown key;
    // AltGr is Ctrl+Alt to Windows: whatever it types is a character of the layout.
    const bool altGr = s.ctrl && s.alt;
    key.shift = s.shift;
    key.ctrl = s.ctrl && !altGr;
    key.alt = s.alt && !altGr;
    if (IsModifierOrLock(s.vk)) return key;
    // Ctrl+Break is VK_CANCEL to Windows; Pause alone is VK_PAUSE.
    if (s.vk == VK_CANCEL || s.vk == VK_PAUSE) {
        key.pause = true;
        key.ctrl = s.vk == VK_CANCEL;
        return key;
    }
    // Windows has already applied NumLock and Shift to the keypad: a digit is VK_NUMPADn, the
    // keypad acting as the grey keys is their code without the extended flag.
    if (auto digit = KeypadDigitOf(s.vk)) {
        key.keypadDigit = digit;
        key.numLock = !s.shift;
        return key;
    }
    if (auto grey = GreyKeyOf(s.vk); grey && !s.extended) {
        key.keypadDigit = grey;
        key.numLock = s.shift;
        return key;
    }
    if (s.vk == VK_CLEAR) {
        key.keypadDigit = PcSpecialKey::Keypad5;
        key.numLock = s.shift;
        return key;
    }
    if (auto grey = GreyKeyOf(s.vk)) {
        key.special = grey;
        return key;
    }
    if (auto special = SpecialOf(s.vk, s.extended)) {
        key.special = special;
        return key;
    }
    key.typesCharacter = s.base != 0 || s.vk == VK_SPACE || s.scan != 0;
    const char base = s.vk == VK_SPACE ? ' ' : s.base;
    key.layoutAscii = base >= 'A' && base <= 'Z' ? static_cast<char>(base - 'A' + 'a') : base;
    key.us = AsciiOfScan(s.scan);
    return key;
}

void VkTranslator::keyDown(const VkStroke& stroke, std::vector<std::optional<PcKey>>& out) {
    if (IsModifierOrLock(stroke.vk)) return;  // a later key's character still counts
    const KeyDownResult result = ClassifyKeyDown(KeyDownOf(stroke));
    swallow_ = result.kind != KeyDownResult::Character;
    // The character's scan code is the key's own, which Windows reports, whatever the layout.
    pendingScan_ = result.kind == KeyDownResult::Character ? (result.key.scan ? result.key.scan : stroke.scan) : 0;
    if (result.kind == KeyDownResult::Key) out.emplace_back(result.key);
}

void VkTranslator::character(char16_t unit, std::vector<std::optional<PcKey>>& out) {
    if (swallow_) return;  // every WM_CHAR of a key that was a key by itself, auto-repeat included
    char32_t ch = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        highSurrogate_ = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        ch = highSurrogate_ ? 0x10000 + ((char32_t{highSurrogate_} - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD;
        highSurrogate_ = 0;
    }
    if (auto byte = ByteOfTyped(ch)) {
        out.emplace_back(PcKey{*byte, pendingScan_});
    } else {
        out.emplace_back(std::nullopt);
    }
    pendingScan_ = 0;
}

}  // namespace tavik::platform
