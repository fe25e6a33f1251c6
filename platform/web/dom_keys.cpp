/*
 * Translates the browser's key events and typed text into PC keystrokes, each a character byte
 * with a scan code. TranslateKeyDown() first sets aside the browser's own keys and bare modifiers,
 * then describes the key by its place (`code`) and its meaning (`key`) and lets ClassifyKeyDown()
 * choose the kind of keystroke. TypedKeys() serves text that comes without key events. In both, an
 * empty entry stands for a typed character that gets no PC key.
 */
#include "platform/web/dom_keys.h"

#include <cctype>
#include <string>
#include <utility>

#include "machine/codepage437.h"
#include "machine/keyboard.h"
#include "platform/shared/key_strokes.h"

namespace tavik::platform {

using namespace machine;
namespace {

// The US character of each typing-block key by its place, which names its PC scan code.
char UsCharacterOf(std::string_view code) {
    // The browser names a place after the US key there: on a French keyboard the key that types
    // "a" has the code "KeyQ" and gives 'q' here.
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

// Goes by place alone, so the answer is the same with NumLock on or off; NumLock and Shift are
// passed to the classification beside it.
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
    // Tried first because the meaning cannot tell these from the main keys: both Enter keys have
    // the key "Enter", and only "NumpadEnter" sets one apart.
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
    return std::nullopt;  // F1-F12 are the browser's
}

// The one character a printable key's `key` holds; 0 for a named key ("Dead", "Process").
char32_t TypedCharacter(std::string_view key) {
    std::u32string chars;
    // The whole of `key` must decode to exactly one character: "a" and "é" pass, while "Enter"
    // gives five and is turned down.
    if (DecodeUtf8(key, chars) != key.size() || chars.size() != 1 || chars[0] < 0x20 || chars[0] == 0x7F) return 0;
    return chars[0];
}

// Pressing Shift for a capital is a key event of its own; caught by this test, it is neither taken
// nor counted as any key.
bool IsModifierOrLock(std::string_view key) {
    static constexpr std::string_view kKeys[] = {"Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super",
                                                 "Hyper", "CapsLock", "NumLock", "ScrollLock", "Fn", "FnLock"};
    for (const auto name : kKeys)
        if (key == name) return true;
    return false;
}

// What stands for a key that gives no keystroke of its own where any key will do: the US
// character of its place, else a space.
PcKey AnyKeyOf(char us) {
    const char c = us ? us : ' ';
    return {static_cast<std::uint8_t>(c), ScanOfAscii(c)};
}

}  // namespace

bool IsBrowsersKey(const DomKeyEvent& event) {
    if (event.key.size() >= 2 && event.key.size() <= 3 && event.key[0] == 'F' &&
        event.key.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        // The length test leaves one or two digits, so the conversion cannot fail or overflow. A
        // plain "F" is too short to get here, and "F13" is not held back.
        const int n = std::stoi(std::string(event.key.substr(1)));
        if (n >= 1 && n <= 12) return true;
    }
    if (event.meta) return true;
    // AltGraph goes first because Windows reports it with Ctrl and Alt set, though it only types a
    // character.
    if (event.altGraph || (!event.ctrl && !event.alt)) return false;
    // C by the layout's letter, or by its place where the layout's letter there is not Latin.
    const bool latin = event.key.size() == 1 && std::isalpha(static_cast<unsigned char>(event.key[0]));
    // On a Russian layout this key's letter is two bytes of UTF-8, so its place decides. On Dvorak
    // the same place types "j", a Latin letter, and Ctrl+J stays the browser's.
    const bool c = event.key == "c" || event.key == "C" || (event.code == "KeyC" && !latin);
    const bool breaks = c || event.code == "Pause" || event.key == "Cancel";
    return !(event.ctrl && !event.alt && breaks);
}

DomKeyResult TranslateKeyDown(const DomKeyEvent& event) {
    DomKeyResult result;
    if (IsBrowsersKey(event) || IsModifierOrLock(event.key)) return result;
    result.taken = true;
    const char32_t typed = TypedCharacter(event.key);
    KeyDown key;
    key.pause = event.code == "Pause";
    key.keypadDigit = KeypadNavigationOf(event.code);
    key.special = SpecialOf(event.code, event.key);
    key.typesCharacter = typed != 0;
    // The US character also feeds layoutAscii below: Shift+1, typed as "!", gives '1' there, and
    // Shift+A gives 'a' from the letter itself.
    key.us = UsCharacterOf(event.code);
    // The key's character unshifted, as SDL's key code has it: letters in lower case, and the
    // US character of the place where Shift made another one.
    if (typed >= 'A' && typed <= 'Z') key.layoutAscii = static_cast<char>(typed - 'A' + 'a');
    else if (event.shift && key.us) key.layoutAscii = key.us;
    else if (typed < 0x80) key.layoutAscii = static_cast<char>(typed);
    key.shift = event.shift, key.numLock = event.numLock;
    // Without this, an "@" typed with AltGraph on a German layout would be classified with Ctrl
    // and Alt held.
    key.ctrl = event.ctrl && !event.altGraph, key.alt = event.alt && !event.altGraph;

    const KeyDownResult down = ClassifyKeyDown(key);
    switch (down.kind) {
        case KeyDownResult::Key:
            result.keys.emplace_back(down.key);
            return result;
        case KeyDownResult::Character:
            // The byte comes from the character typed, the scan code from the classification.
            if (const auto byte = ByteOfTyped(typed)) {
                result.keys.emplace_back(PcKey{*byte, down.key.scan});
                return result;
            }
            result.keys.emplace_back(std::nullopt);
            break;
        case KeyDownResult::Nothing:
            break;
    }
    // Reached only when no PC key was made: for a character without a byte, or a key that gives
    // nothing.
    result.anyKey = AnyKeyOf(key.us);
    return result;
}

std::vector<std::optional<PcKey>> TypedKeys(std::string_view utf8) {
    std::u32string chars;
    DecodeUtf8(utf8, chars);
    std::vector<std::optional<PcKey>> keys;
    for (const char32_t c : chars) {
        if (c == '\n' || c == '\r') {
            keys.emplace_back(PcKey{13, 0x1C});
        } else if (const auto byte = ByteOfTyped(c); byte && c >= 0x20) {
            // Only ASCII has a scan code to look up; other characters get their byte with scan
            // code 0. Control characters fail the test above and leave an empty entry, so the list
            // has one entry for each decoded character.
            keys.emplace_back(PcKey{*byte, c < 0x80 ? ScanOfAscii(static_cast<char>(c)) : std::uint8_t{0}});
        } else {
            keys.emplace_back(std::nullopt);
        }
    }
    return keys;
}

}  // namespace tavik::platform
