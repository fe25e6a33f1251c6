/*
 * Turns SDL's key-downs and text events into PC keys. A key-down is described by its place on the
 * keyboard, its meaning in the layout and its modifiers, and the shared ClassifyKeyDown judges
 * that description. A key that types is held back: its scan code waits for the text event, which
 * brings the character. One KeyTranslator must therefore see both events, in the order SDL sent
 * them.
 */
#include "platform/linux/window/sdl_keys.h"

#include <string>

#include "machine/codepage437.h"
#include "machine/keyboard.h"

namespace tavik::platform {

using namespace machine;
namespace {

// The US character of each typing-block key, which names its PC scan code.
char UsCharacterOf(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<char>('a' + (sc - SDL_SCANCODE_A));
    // SDL numbers the 0 key after 9, so it has a case of its own below: counted from '1' it would
    // come out as ':'.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<char>('1' + (sc - SDL_SCANCODE_1));
    switch (sc) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_MINUS: return '-';
        case SDL_SCANCODE_EQUALS: return '=';
        case SDL_SCANCODE_LEFTBRACKET: return '[';
        case SDL_SCANCODE_RIGHTBRACKET: return ']';
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH: return '\\';
        case SDL_SCANCODE_SEMICOLON: return ';';
        case SDL_SCANCODE_APOSTROPHE: return '\'';
        case SDL_SCANCODE_GRAVE: return '`';
        case SDL_SCANCODE_COMMA: return ',';
        case SDL_SCANCODE_PERIOD: return '.';
        case SDL_SCANCODE_SLASH: return '/';
        case SDL_SCANCODE_SPACE: return ' ';
        default: return 0;
    }
}

// Goes by the layout's keycode, not by the key's place. The keypad's digits are missing here
// because their meaning hangs on NumLock; KeypadNavigationOf() reads them by scancode.
std::optional<PcSpecialKey> SpecialOf(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_ESCAPE: return PcSpecialKey::Esc;
        case SDLK_BACKSPACE: return PcSpecialKey::Backspace;
        case SDLK_TAB: return PcSpecialKey::Tab;
        case SDLK_RETURN: return PcSpecialKey::Enter;
        case SDLK_KP_ENTER: return PcSpecialKey::KeypadEnter;
        case SDLK_HOME: return PcSpecialKey::Home;
        case SDLK_UP: return PcSpecialKey::Up;
        case SDLK_PAGEUP: return PcSpecialKey::PageUp;
        case SDLK_LEFT: return PcSpecialKey::Left;
        case SDLK_RIGHT: return PcSpecialKey::Right;
        case SDLK_END: return PcSpecialKey::End;
        case SDLK_DOWN: return PcSpecialKey::Down;
        case SDLK_PAGEDOWN: return PcSpecialKey::PageDown;
        case SDLK_INSERT: return PcSpecialKey::Insert;
        case SDLK_DELETE: return PcSpecialKey::Delete;
        case SDLK_KP_DIVIDE: return PcSpecialKey::KeypadSlash;
        case SDLK_KP_MULTIPLY: return PcSpecialKey::KeypadStar;
        case SDLK_KP_MINUS: return PcSpecialKey::KeypadMinus;
        case SDLK_KP_PLUS: return PcSpecialKey::KeypadPlus;
        default: break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        // Needs F1 to F12 to be consecutive in PcSpecialKey: SDLK_F5 becomes F1 + 4.
        return static_cast<PcSpecialKey>(static_cast<int>(PcSpecialKey::F1) + (sym - SDLK_F1));
    }
    return std::nullopt;
}

// The keypad's digit keys without NumLock act as the grey keys.
std::optional<PcSpecialKey> KeypadNavigationOf(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_KP_7: return PcSpecialKey::Home;
        case SDL_SCANCODE_KP_8: return PcSpecialKey::Up;
        case SDL_SCANCODE_KP_9: return PcSpecialKey::PageUp;
        case SDL_SCANCODE_KP_4: return PcSpecialKey::Left;
        case SDL_SCANCODE_KP_5: return PcSpecialKey::Keypad5;
        case SDL_SCANCODE_KP_6: return PcSpecialKey::Right;
        case SDL_SCANCODE_KP_1: return PcSpecialKey::End;
        case SDL_SCANCODE_KP_2: return PcSpecialKey::Down;
        case SDL_SCANCODE_KP_3: return PcSpecialKey::PageDown;
        case SDL_SCANCODE_KP_0: return PcSpecialKey::Insert;
        case SDL_SCANCODE_KP_PERIOD: return PcSpecialKey::Delete;
        default: return std::nullopt;
    }
}

// SDL sets the mask bit in keycodes that have no character, such as the arrows. Tab (9) and Return
// (13) fall below the space, and Delete (127) has to be named.
bool IsCharacterKey(SDL_Keycode sym) {
    return (sym & SDLK_SCANCODE_MASK) == 0 && sym >= ' ' && sym != SDLK_DELETE;
}

}  // namespace

KeyDownResult ClassifyKeyDown(const SDL_Keysym& keysym) {
    const Uint16 mod = keysym.mod;
    KeyDown key;
    key.pause = keysym.sym == SDLK_PAUSE;
    // Filled in whatever the NumLock state, which travels beside it in numLock.
    key.keypadDigit = KeypadNavigationOf(keysym.scancode);
    key.special = SpecialOf(keysym.sym);
    key.typesCharacter = IsCharacterKey(keysym.sym);
    // Only ASCII fits: a layout's é (0xE9) gives 0, as do the keycodes with the mask bit.
    key.layoutAscii = keysym.sym < 0x80 ? static_cast<char>(keysym.sym) : 0;
    key.us = UsCharacterOf(keysym.scancode);
    key.shift = (mod & KMOD_SHIFT) != 0;
    key.ctrl = (mod & KMOD_CTRL) != 0;
    key.alt = (mod & KMOD_ALT) != 0;
    key.numLock = (mod & KMOD_NUM) != 0;
    return ClassifyKeyDown(key);
}

void KeyTranslator::feed(const SDL_Event& event, std::vector<std::optional<PcKey>>& out) {
    if (event.type == SDL_KEYDOWN) {
        const KeyDownResult result = ClassifyKeyDown(event.key.keysym);
        // Both fields are set anew at every key-down, so a flag or scan code whose text never came
        // cannot reach past the next key.
        swallowText_ = result.kind != KeyDownResult::Character;
        pendingScan_ = result.kind == KeyDownResult::Character ? result.key.scan : 0;
        if (result.kind == KeyDownResult::Key) out.emplace_back(result.key);
        return;
    }
    if (event.type != SDL_TEXTINPUT) return;
    if (swallowText_) {
        // One key-down swallows one text event at most; the next text counts again.
        swallowText_ = false;
        return;
    }
    std::u32string chars;
    DecodeUtf8(event.text.text, chars);
    for (char32_t ch : chars) {
        if (auto byte = ByteOfTyped(ch)) {
            // A typed character takes its byte from the text and its scan code from the key-down
            // before it. Text that comes with no key-down waiting gets scan code 0.
            out.emplace_back(PcKey{*byte, pendingScan_});
        } else {
            out.emplace_back(std::nullopt);
        }
        // Only the first character carries the scan code: if one event brings two, the second gets
        // 0. A character with no PC byte uses it up as well.
        pendingScan_ = 0;
    }
}

}  // namespace tavik::platform
