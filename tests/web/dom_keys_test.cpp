// The page's keyboard events against the PC keyboard's codes: the same keystrokes as the
// window's table gives them, read from the browser's `code` (the place) and `key` (the meaning).
#include "platform/web/dom_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

enum Mod : unsigned { kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8, kNumLock = 16, kAltGraph = 32 };

struct Stroke {
    const char* name;
    const char* code;
    const char* key;
    unsigned mods;
    std::vector<std::optional<PcKey>> keys;  // a nullopt: the bell
    bool taken;
};

const Stroke kStrokes[] = {
    {"Enter", "Enter", "Enter", 0, {PcKey{13, 0x1C}}, true},
    {"Esc", "Escape", "Escape", 0, {PcKey{27, 0x01}}, true},
    {"Backspace", "Backspace", "Backspace", 0, {PcKey{8, 0x0E}}, true},
    {"Ctrl+Enter", "Enter", "Enter", kCtrl, {PcKey{10, 0x1C}}, true},
    {"keypad Enter", "NumpadEnter", "Enter", 0, {PcKey{13, 0x1C}}, true},
    {"a", "KeyA", "a", 0, {PcKey{'a', 0x1E}}, true},
    {"Shift+a", "KeyA", "A", kShift, {PcKey{'A', 0x1E}}, true},
    {"space", "Space", " ", 0, {PcKey{' ', 0x39}}, true},
    {"a comma", "Comma", ",", 0, {PcKey{',', 0x33}}, true},
    {"Ctrl+C", "KeyC", "c", kCtrl, {PcKey{3, 0x2E}}, true},
    {"Ctrl+Shift+Z", "KeyZ", "Z", kCtrl | kShift, {PcKey{26, 0x2C}}, true},
    {"Ctrl+2 is NUL, shifted or not", "Digit2", "@", kCtrl | kShift, {PcKey{0, 0x03}}, true},
    {"Alt+Q", "KeyQ", "q", kAlt, {PcKey{0, 0x10}}, true},
    {"Alt+1", "Digit1", "1", kAlt, {PcKey{0, 0x78}}, true},
    {"F1", "F1", "F1", 0, {PcKey{0, 0x3B}}, true},
    {"Shift+F12", "F12", "F12", kShift, {PcKey{0, 0x88}}, true},
    {"Left", "ArrowLeft", "ArrowLeft", 0, {PcKey{0, 0x4B}}, true},
    {"Ctrl+Home", "Home", "Home", kCtrl, {PcKey{0, 0x77}}, true},
    {"Alt+Del", "Delete", "Delete", kAlt, {PcKey{0, 0xA3}}, true},
    {"Ctrl+Pause is Ctrl+Break", "Pause", "Cancel", kCtrl, {kCtrlBreak}, true},
    {"keypad 7 without NumLock", "Numpad7", "Home", 0, {PcKey{0, 0x47}}, true},
    {"keypad 7 with NumLock", "Numpad7", "7", kNumLock, {PcKey{'7', 0x47}}, true},
    {"keypad /", "NumpadDivide", "/", 0, {PcKey{'/', 0x35}}, true},
    // Characters of another layout: by their code page 437 byte, with the key's US scan code;
    // one the code page has not is the bell.
    {"é on a French keyboard", "Digit2", "é", 0, {PcKey{0x82, 0x03}}, true},
    {"@ by AltGr, which Windows reports with Ctrl and Alt", "KeyQ", "@", kAltGraph | kCtrl | kAlt, {PcKey{'@', 0x10}},
     true},
    {"a character with no byte", "KeyE", "€", 0, {std::nullopt}, true},
    // No key: modifiers, locks, dead keys, and what stays the browser's.
    {"Shift alone", "ShiftLeft", "Shift", kShift, {}, false},
    {"CapsLock", "CapsLock", "CapsLock", 0, {}, false},
    {"a dead key", "BracketLeft", "Dead", 0, {}, false},
    {"Pause alone", "Pause", "Pause", 0, {}, false},
    {"Ctrl+1", "Digit1", "1", kCtrl, {}, false},
    {"the system's key", "KeyR", "r", kMeta, {}, false},
    {"reload by F5", "F5", "F5", 0, {}, false},
    {"reload by Ctrl+R", "KeyR", "r", kCtrl, {}, false},
};

TEST(DomKeys, KeystrokesAsThePcKeyboardGivesThem) {
    for (const Stroke& s : kStrokes) {
        const DomKeyResult result = TranslateKeyDown({s.code, s.key, (s.mods & kShift) != 0, (s.mods & kCtrl) != 0,
                                                      (s.mods & kAlt) != 0, (s.mods & kMeta) != 0,
                                                      (s.mods & kNumLock) != 0, (s.mods & kAltGraph) != 0});
        EXPECT_EQ(result.keys, s.keys) << s.name;
        EXPECT_EQ(result.taken, s.taken) << s.name;
    }
}

}  // namespace
}  // namespace tavik::platform
