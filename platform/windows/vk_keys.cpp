#include "platform/windows/vk_keys.h"

#include <windows.h>

#include "platform/pc/codepage437.h"
#include "platform/pc/keyboard.h"

namespace tavik::platform {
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

VkResult FromCode(std::optional<PcKey> code) {
    if (!code) return {};
    return {VkResult::Key, *code};
}

bool IsModifierOrLock(int vk) {
    switch (vk) {
        case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
        case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
        case VK_MENU: case VK_LMENU: case VK_RMENU:
        case VK_LWIN: case VK_RWIN: case VK_APPS:
        case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL: case VK_PAUSE:
            return true;
        default:
            return false;
    }
}

}  // namespace

VkResult ClassifyVirtualKey(const VkStroke& s) {
    // AltGr is Ctrl+Alt to Windows: whatever it types is a character of the layout.
    const bool altGr = s.ctrl && s.alt;
    const Modifier modifier = altGr ? Modifier::None : ModifierOf(s.shift, s.ctrl, s.alt);

    if (s.vk == VK_CANCEL) return {VkResult::Key, kCtrlBreak};  // Ctrl+Break
    if (IsModifierOrLock(s.vk)) return {};
    if (auto grey = GreyKeyOf(s.vk)) {
        if (s.extended) return FromCode(SpecialStroke(*grey, modifier));
        // The keypad's digits without NumLock. Alt with them composes a character on the PC.
        if (modifier == Modifier::Alt) return {};
        return FromCode(SpecialStroke(*grey, modifier == Modifier::Ctrl ? Modifier::Ctrl : Modifier::None));
    }
    if (s.vk == VK_CLEAR) return modifier == Modifier::Alt ? VkResult{} : FromCode(SpecialStroke(PcSpecialKey::Keypad5, modifier));
    if (auto special = SpecialOf(s.vk, s.extended)) return FromCode(SpecialStroke(*special, modifier));
    // The keypad's digits and point with NumLock: characters.
    if ((s.vk >= VK_NUMPAD0 && s.vk <= VK_NUMPAD9) || s.vk == VK_DECIMAL) {
        if (modifier == Modifier::Alt) return {};
        return {VkResult::Character, PcKey{0, s.scan}};
    }
    // A key whose character is not ASCII (ñ, é on their own keys) types it, but has no Ctrl or
    // Alt code on the PC.
    if (s.base == 0 && s.vk != VK_SPACE)
        return modifier == Modifier::None || modifier == Modifier::Shift ? VkResult{VkResult::Character, PcKey{0, s.scan}}
                                                                         : VkResult{};
    // The PC's scan code of a typing-block key is the one Windows reports.
    switch (modifier) {
        case Modifier::Alt:
            return FromCode(AltStroke(s.scan));
        case Modifier::Ctrl: {
            // Ctrl goes by the character on the key, so that it follows the user's layout.
            const char base = s.vk == VK_SPACE ? ' ' : s.base;
            return FromCode(CtrlStroke(base >= 'A' && base <= 'Z' ? static_cast<char>(base - 'A' + 'a') : base));
        }
        default:
            return {VkResult::Character, PcKey{0, s.scan}};
    }
}

void VkTranslator::keyDown(const VkStroke& stroke, std::vector<std::optional<PcKey>>& out) {
    const VkResult result = ClassifyVirtualKey(stroke);
    if (result.kind == VkResult::Nothing && IsModifierOrLock(stroke.vk)) return;  // a later key's char still counts
    swallow_ = result.kind != VkResult::Character;
    pendingScan_ = result.kind == VkResult::Character ? result.key.scan : 0;
    if (result.kind == VkResult::Key) out.emplace_back(result.key);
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
