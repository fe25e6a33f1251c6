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
    {"Tab", "Tab", "Tab", 0, {PcKey{9, 0x0F}}, true},
    {"keypad Enter", "NumpadEnter", "Enter", 0, {PcKey{13, 0x1C}}, true},
    {"a", "KeyA", "a", 0, {PcKey{'a', 0x1E}}, true},
    {"Shift+a", "KeyA", "A", kShift, {PcKey{'A', 0x1E}}, true},
    {"space", "Space", " ", 0, {PcKey{' ', 0x39}}, true},
    {"a comma", "Comma", ",", 0, {PcKey{',', 0x33}}, true},
    {"Ctrl+C", "KeyC", "c", kCtrl, {PcKey{3, 0x2E}}, true},
    {"Ctrl+C where the layout has C elsewhere", "KeyI", "c", kCtrl, {PcKey{3, 0x2E}}, true},
    {"Ctrl+C on a Cyrillic layout", "KeyC", "с", kCtrl, {PcKey{3, 0x2E}}, true},
    {"Left", "ArrowLeft", "ArrowLeft", 0, {PcKey{0, 0x4B}}, true},
    {"Shift+Home", "Home", "Home", kShift, {PcKey{0, 0x47}}, true},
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
    {"a Cyrillic letter", "KeyA", "ф", 0, {std::nullopt}, true},
    // The program's, with no keystroke of their own.
    {"a dead key", "BracketLeft", "Dead", 0, {}, true},
    {"an input method's key", "KeyA", "Process", 0, {}, true},
    {"Pause alone", "Pause", "Pause", 0, {}, true},
    // Nobody's: modifiers and locks alone.
    {"Shift alone", "ShiftLeft", "Shift", kShift, {}, false},
    {"CapsLock", "CapsLock", "CapsLock", 0, {}, false},
    // The browser's: F1-F12 and the combinations.
    {"F1", "F1", "F1", 0, {}, false},
    {"reload by F5", "F5", "F5", 0, {}, false},
    {"F6", "F6", "F6", 0, {}, false},
    {"Shift+F12", "F12", "F12", kShift, {}, false},
    {"reload by Ctrl+R", "KeyR", "r", kCtrl, {}, false},
    {"zoom by Ctrl+=", "Equal", "=", kCtrl, {}, false},
    {"Ctrl+Shift+Z", "KeyZ", "Z", kCtrl | kShift, {}, false},
    {"Ctrl+Enter", "Enter", "Enter", kCtrl, {}, false},
    {"back by Alt+Left", "ArrowLeft", "ArrowLeft", kAlt, {}, false},
    {"Alt+C", "KeyC", "c", kAlt, {}, false},
    {"Ctrl+J in the place of the US C", "KeyC", "j", kCtrl, {}, false},
    {"Ctrl+Alt+Del", "Delete", "Delete", kCtrl | kAlt, {}, false},
    {"the system's key", "KeyR", "r", kMeta, {}, false},
    {"the system's key with C", "KeyC", "c", kMeta | kCtrl, {}, false},
};

TEST(DomKeys, KeystrokesAsThePcKeyboardGivesThem) {
    for (const Stroke& s : kStrokes) {
        const DomKeyResult result = TranslateKeyDown({s.code, s.key, (s.mods & kShift) != 0, (s.mods & kCtrl) != 0,
                                                      (s.mods & kAlt) != 0, (s.mods & kMeta) != 0,
                                                      (s.mods & kNumLock) != 0, (s.mods & kAltGraph) != 0});
        EXPECT_EQ(result.keys, s.keys) << s.name;
        EXPECT_EQ(result.taken, s.taken) << s.name;
        EXPECT_EQ(IsBrowsersKey({s.code, s.key, (s.mods & kShift) != 0, (s.mods & kCtrl) != 0, (s.mods & kAlt) != 0,
                                 (s.mods & kMeta) != 0, false, (s.mods & kAltGraph) != 0}),
                  !s.taken && s.key != std::string_view("Shift") && s.key != std::string_view("CapsLock"))
            << s.name;
    }
}

// Where any key will do, a key of the program's without a keystroke of its own stands for the
// US character of its place.
TEST(DomKeys, AKeyWithoutAKeystrokeStandsForItsPlace) {
    EXPECT_EQ(TranslateKeyDown({"KeyA", "ф"}).anyKey, (PcKey{'a', 0x1E}));
    EXPECT_EQ(TranslateKeyDown({"BracketLeft", "Dead"}).anyKey, (PcKey{'[', 0x1A}));
    EXPECT_EQ(TranslateKeyDown({"", "Process"}).anyKey, (PcKey{' ', 0x39}));
    EXPECT_EQ(TranslateKeyDown({"KeyA", "a"}).anyKey, std::nullopt);
    EXPECT_EQ(TranslateKeyDown({"ShiftLeft", "Shift", true}).anyKey, std::nullopt);
}

TEST(DomKeys, TextFromASoftKeyboardAsTheKeysThatTypeIt) {
    EXPECT_EQ(TypedKeys("Hi, é€\n"),
              (std::vector<std::optional<PcKey>>{PcKey{'H', 0x23}, PcKey{'i', 0x17}, PcKey{',', 0x33}, PcKey{' ', 0x39},
                                                 PcKey{0x82, 0}, std::nullopt, PcKey{13, 0x1C}}));
}

}  // namespace
}  // namespace tavik::platform
