#include "platform/web/dom_keys.h"

#include <string>
#include <utility>

#include "machine/codepage437.h"
#include "platform/shared/key_strokes.h"

namespace tavik::platform {

using namespace machine;
namespace {

// The US character of each typing-block key by its place, which names its PC scan code.
char UsCharacterOf(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<char>(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    static constexpr std::pair<std::string_view, char> kPunctuation[] = {
        {"Minus", '-'}, {"Equal", '='}, {"BracketLeft", '['}, {"BracketRight", ']'}, {"Backslash", '\\'},
        {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'}, {"Comma", ','}, {"Period", '.'},
        {"Slash", '/'}, {"Space", ' '},
    };
    for (const auto& [name, us] : kPunctuation)
        if (code == name) return us;
    return 0;
}

std::optional<PcSpecialKey> KeypadNavigationOf(std::string_view code) {
    static constexpr std::pair<std::string_view, PcSpecialKey> kKeypad[] = {
        {"Numpad7", PcSpecialKey::Home}, {"Numpad8", PcSpecialKey::Up}, {"Numpad9", PcSpecialKey::PageUp},
        {"Numpad4", PcSpecialKey::Left}, {"Numpad5", PcSpecialKey::Keypad5}, {"Numpad6", PcSpecialKey::Right},
        {"Numpad1", PcSpecialKey::End}, {"Numpad2", PcSpecialKey::Down}, {"Numpad3", PcSpecialKey::PageDown},
        {"Numpad0", PcSpecialKey::Insert}, {"NumpadDecimal", PcSpecialKey::Delete},
    };
    for (const auto& [name, key] : kKeypad)
        if (code == name) return key;
    return std::nullopt;
}

// The keypad's signs by place, the rest by meaning, as the window takes SDL's key codes.
std::optional<PcSpecialKey> SpecialOf(std::string_view code, std::string_view key) {
    static constexpr std::pair<std::string_view, PcSpecialKey> kByPlace[] = {
        {"NumpadEnter", PcSpecialKey::KeypadEnter}, {"NumpadDivide", PcSpecialKey::KeypadSlash},
        {"NumpadMultiply", PcSpecialKey::KeypadStar}, {"NumpadSubtract", PcSpecialKey::KeypadMinus},
        {"NumpadAdd", PcSpecialKey::KeypadPlus},
    };
    for (const auto& [name, special] : kByPlace)
        if (code == name) return special;
    static constexpr std::pair<std::string_view, PcSpecialKey> kByMeaning[] = {
        {"Escape", PcSpecialKey::Esc}, {"Backspace", PcSpecialKey::Backspace}, {"Tab", PcSpecialKey::Tab},
        {"Enter", PcSpecialKey::Enter}, {"Home", PcSpecialKey::Home}, {"ArrowUp", PcSpecialKey::Up},
        {"PageUp", PcSpecialKey::PageUp}, {"ArrowLeft", PcSpecialKey::Left}, {"ArrowRight", PcSpecialKey::Right},
        {"End", PcSpecialKey::End}, {"ArrowDown", PcSpecialKey::Down}, {"PageDown", PcSpecialKey::PageDown},
        {"Insert", PcSpecialKey::Insert}, {"Delete", PcSpecialKey::Delete},
    };
    for (const auto& [name, special] : kByMeaning)
        if (key == name) return special;
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' &&
        key.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        const int n = std::stoi(std::string(key.substr(1)));
        if (n >= 1 && n <= 12) return static_cast<PcSpecialKey>(static_cast<int>(PcSpecialKey::F1) + n - 1);
    }
    return std::nullopt;
}

// The one character a printable key's `key` holds; 0 for a named key ("Dead", "Process").
char32_t TypedCharacter(std::string_view key) {
    std::u32string chars;
    if (DecodeUtf8(key, chars) != key.size() || chars.size() != 1 || chars[0] < 0x20 || chars[0] == 0x7F) return 0;
    return chars[0];
}

bool IsBrowsersOwn(const DomKeyEvent& event) {
    return event.meta || event.key == "F5" || (event.ctrl && !event.alt && (event.key == "r" || event.key == "R"));
}

}  // namespace

DomKeyResult TranslateKeyDown(const DomKeyEvent& event) {
    DomKeyResult result;
    if (IsBrowsersOwn(event)) return result;
    const char32_t typed = TypedCharacter(event.key);
    KeyDown key;
    key.pause = event.code == "Pause";
    key.keypadDigit = KeypadNavigationOf(event.code);
    key.special = SpecialOf(event.code, event.key);
    key.typesCharacter = typed != 0;
    key.us = UsCharacterOf(event.code);
    // The key's character unshifted, as SDL's key code has it: letters in lower case, and the
    // US character of the place where Shift made another one.
    if (typed >= 'A' && typed <= 'Z') key.layoutAscii = static_cast<char>(typed - 'A' + 'a');
    else if (event.shift && key.us) key.layoutAscii = key.us;
    else if (typed < 0x80) key.layoutAscii = static_cast<char>(typed);
    key.shift = event.shift, key.numLock = event.numLock;
    key.ctrl = event.ctrl && !event.altGraph, key.alt = event.alt && !event.altGraph;

    const KeyDownResult down = ClassifyKeyDown(key);
    switch (down.kind) {
        case KeyDownResult::Key:
            result.keys.emplace_back(down.key);
            break;
        case KeyDownResult::Character:
            if (const auto byte = ByteOfTyped(typed)) result.keys.emplace_back(PcKey{*byte, down.key.scan});
            else result.keys.emplace_back(std::nullopt);
            break;
        case KeyDownResult::Nothing:
            return result;
    }
    result.taken = true;
    return result;
}

}  // namespace tavik::platform
