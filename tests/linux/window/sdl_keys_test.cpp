// Window keys against the PC keyboard's published character and scan codes.
#include "platform/linux/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

// One row pairs an SDL key-down (sym, scancode, mod) with the classification expected for it. Rows
// are filled by position, so a field inserted anywhere but at the end shifts the values in every
// row of the table.
struct Stroke {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    // SDL modifier bits, combined with |. Left and right Ctrl, Shift and Alt are separate bits,
    // and CapsLock and NumLock are reported here too, so rows use either side and add locks to
    // show what they change.
    Uint16 mod;
    KeyDownResult::Kind kind;
    // Compared only when kind is not None, which is why those rows leave it as {}. In Char rows
    // the code is 0, because the character is not known until the text event.
    PcKey key;
};

// Short names keep each row on one line. None also decides in the loop below whether the key is
// compared at all.
constexpr auto Key = KeyDownResult::Key;
constexpr auto Char = KeyDownResult::Character;
constexpr auto None = KeyDownResult::Nothing;

// Row order does not matter, as each row is classified by itself. Many codes follow a run that
// helps when adding rows: Ctrl+letter gives the letter's place in the alphabet, so Z is 26 with or
// without Shift. Alt+F1 is 0x68 and Alt+F10 nine further, 0x71. F11 and F12 lie outside those
// runs: plain F12 is 0x86, and Shift, Ctrl and Alt add 2, 4 and 6, so Alt+F12 is 0x8C.
const Stroke kStrokes[] = {
    // Keys with a character code.
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, Key, {13, 0x1C}},
    {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, Key, {27, 0x01}},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, Key, {8, 0x0E}},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, Key, {9, 0x0F}},
    {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, Key, {13, 0x1C}},
    {"Ctrl+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, Key, {10, 0x1C}},
    {"Ctrl+Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, Key, {127, 0x0E}},
    {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, Key, {1, 0x1E}},
    {"Ctrl+C", SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL, Key, {3, 0x2E}},
    {"Ctrl+Shift+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT, Key, {26, 0x2C}},
    {"Ctrl+[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, Key, {27, 0x1A}},
    {"Ctrl+2 is NUL", SDLK_2, SDL_SCANCODE_2, KMOD_LCTRL, Key, {0, 0x03}},
    // Function keys in their four forms.
    {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, Key, {0, 0x3B}},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, Key, {0, 0x44}},
    {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, Key, {0, 0x85}},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, Key, {0, 0x86}},
    {"Shift+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, Key, {0, 0x54}},
    {"Shift+F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_RSHIFT, Key, {0, 0x88}},
    {"Ctrl+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LCTRL, Key, {0, 0x5E}},
    {"Ctrl+F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_LCTRL, Key, {0, 0x89}},
    {"Alt+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LALT, Key, {0, 0x68}},
    {"Alt+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_LALT, Key, {0, 0x71}},
    {"Alt+F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_LALT, Key, {0, 0x8C}},
    // The grey keys, plain, shifted, with Ctrl and with Alt.
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, Key, {0, 0x47}},
    {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, Key, {0, 0x48}},
    {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, Key, {0, 0x49}},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, Key, {0, 0x4B}},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, Key, {0, 0x4D}},
    {"End", SDLK_END, SDL_SCANCODE_END, 0, Key, {0, 0x4F}},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, Key, {0, 0x50}},
    {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, Key, {0, 0x51}},
    {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, Key, {0, 0x52}},
    {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, Key, {0, 0x53}},
    {"Shift+Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LSHIFT, Key, {0, 0x47}},
    {"Ctrl+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL, Key, {0, 0x73}},
    {"Ctrl+Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_LCTRL, Key, {0, 0x74}},
    {"Ctrl+End", SDLK_END, SDL_SCANCODE_END, KMOD_LCTRL, Key, {0, 0x75}},
    {"Ctrl+PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL, Key, {0, 0x76}},
    {"Ctrl+Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LCTRL, Key, {0, 0x77}},
    {"Ctrl+PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_LCTRL, Key, {0, 0x84}},
    {"Ctrl+Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_LCTRL, Key, {0, 0x8D}},
    {"Ctrl+Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_LCTRL, Key, {0, 0x91}},
    {"Ctrl+Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LCTRL, Key, {0, 0x92}},
    {"Ctrl+Del", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_LCTRL, Key, {0, 0x93}},
    {"Alt+Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LALT, Key, {0, 0x97}},
    {"Alt+Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_LALT, Key, {0, 0x98}},
    {"Alt+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LALT, Key, {0, 0x9B}},
    {"Alt+Del", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_LALT, Key, {0, 0xA3}},
    {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, Key, {0, 0x0F}},
    // Alt with letters and digits: code 0 and the key's scan code.
    {"Alt+Q", SDLK_q, SDL_SCANCODE_Q, KMOD_LALT, Key, {0, 0x10}},
    {"Alt+A", SDLK_a, SDL_SCANCODE_A, KMOD_LALT, Key, {0, 0x1E}},
    {"Alt+M", SDLK_m, SDL_SCANCODE_M, KMOD_RALT, Key, {0, 0x32}},
    {"Alt+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LALT, Key, {0, 0x2C}},
    {"Alt+1", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, Key, {0, 0x78}},
    {"Alt+0", SDLK_0, SDL_SCANCODE_0, KMOD_LALT, Key, {0, 0x81}},
    {"Alt+=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LALT, Key, {0, 0x83}},
    {"Ctrl+Alt+X counts as Alt", SDLK_x, SDL_SCANCODE_X, KMOD_LALT | KMOD_LCTRL, Key, {0, 0x2D}},
    // Ctrl+Break.
    {"Ctrl+Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, Key, kCtrlBreak},
    // The keypad by NumLock.
    {"keypad 7 without NumLock", SDLK_KP_7, SDL_SCANCODE_KP_7, 0, Key, {0, 0x47}},
    {"keypad . without NumLock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, Key, {0, 0x53}},
    {"Shift+keypad 1 with NumLock", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM | KMOD_LSHIFT, Key, {0, 0x4F}},
    {"keypad 1 with NumLock", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM, Char, {0, 0x4F}},
    {"keypad /", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0, Key, {'/', 0x35}},
    // Printable characters come as text; the key-down carries only the scan code.
    {"a", SDLK_a, SDL_SCANCODE_A, 0, Char, {0, 0x1E}},
    {"Shift+a", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, Char, {0, 0x1E}},
    {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, Char, {0, 0x39}},
    {"a with CapsLock and NumLock", SDLK_a, SDL_SCANCODE_A, KMOD_CAPS | KMOD_NUM, Char, {0, 0x1E}},
    // No key: modifiers and locks alone, Pause, combinations without a PC code.
    {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, None, {}},
    {"Ctrl alone", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, None, {}},
    {"Alt alone", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, None, {}},
    {"CapsLock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0, None, {}},
    {"NumLock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0, None, {}},
    {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, None, {}},
    {"Ctrl+1", SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, None, {}},
    {"Alt+keypad 5", SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_LALT, None, {}},
};

// Expectations rather than assertions, so one wrong row does not hide the rows after it; the
// streamed name tells which row failed.
TEST(PcKeys, KeyDownsGiveThePublishedCodes) {
    for (const Stroke& s : kStrokes) {
        // Made anew for each row, so no modifier or code is left over from the row before.
        SDL_Keysym keysym{};
        keysym.sym = s.sym;
        keysym.scancode = s.scancode;
        keysym.mod = s.mod;
        const KeyDownResult r = ClassifyKeyDown(keysym);
        EXPECT_EQ(r.kind, s.kind) << s.name;
        // With a wrong kind the codes mean nothing, so only the kind is reported.
        if (s.kind != None && r.kind == s.kind) {
            EXPECT_EQ(r.key.code, s.key.code) << s.name;
            EXPECT_EQ(r.key.scan, s.key.scan) << s.name;
        }
    }
}

SDL_Event KeyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

// SDL uses the same key structure for presses and releases, so only the type has to change. The
// modifiers stay 0.
SDL_Event KeyUp(SDL_Keycode sym, SDL_Scancode scancode) {
    SDL_Event e = KeyDown(sym, scancode);
    e.type = SDL_KEYUP;
    return e;
}

SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // SDL's text field is a fixed array. The limit keeps the copy inside it and shorter strings
    // are padded with zeros; the longest text used here is four bytes. A string over the limit
    // would be cut, perhaps in the middle of a UTF-8 character.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

using Keys = std::vector<std::optional<PcKey>>;

// Each call starts a new translator, so a key-down still waiting for its text cannot affect the
// next expectation. Events within one call share that state, and their order is part of what is
// tested.
Keys Feed(std::initializer_list<SDL_Event> events) {
    KeyTranslator translator;
    Keys keys;
    for (const SDL_Event& e : events) translator.feed(e, keys);
    return keys;
}

// The scan code comes from the key-down and the character from the text that follows: 0x1E, then
// "a", make the single key {'a', 0x1E}. The release adds nothing.
TEST(PcKeys, OneKeystrokeIsOneKey) {
    EXPECT_EQ(Feed({KeyDown(SDLK_a, SDL_SCANCODE_A), Text("a"), KeyUp(SDLK_a, SDL_SCANCODE_A)}),
              (Keys{PcKey{'a', 0x1E}}));
    // The sym is still the small a; the capital comes from the text alone.
    EXPECT_EQ(Feed({KeyDown(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT), Text("A")}), (Keys{PcKey{'A', 0x1E}}));
    // Alt+letter also brings the letter as text, which is not a second key.
    EXPECT_EQ(Feed({KeyDown(SDLK_x, SDL_SCANCODE_X, KMOD_LALT), Text("x")}), (Keys{PcKey{0, 0x2D}}));
    // A combination with no code is dropped together with its text.
    EXPECT_EQ(Feed({KeyDown(SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_LCTRL), Text(";")}), Keys{});
    // Enter has its code at the key-down and waits for no text.
    EXPECT_EQ(Feed({KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN)}), (Keys{PcKey{13, 0x1C}}));
    // A modifier alone leaves the list empty, unlike a character without a byte, which leaves an
    // empty entry.
    EXPECT_EQ(Feed({KeyDown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT)}), Keys{});
    // The digit comes from the text, while scan code 0x4F still marks the keypad key, the same one
    // End has.
    EXPECT_EQ(Feed({KeyDown(SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM), Text("1")}), (Keys{PcKey{'1', 0x4F}}));
}

// Discarding the text of an Alt combination must not outlast that keystroke, or the next letter
// typed would be lost.
TEST(PcKeys, TextAfterAKeyWithoutTextIsNotSwallowed) {
    // Alt+x that brought no text, then a plain y: both keys.
    EXPECT_EQ(Feed({KeyDown(SDLK_x, SDL_SCANCODE_X, KMOD_LALT), KeyUp(SDLK_x, SDL_SCANCODE_X),
                    KeyDown(SDLK_y, SDL_SCANCODE_Y), Text("y")}),
              (Keys{PcKey{0, 0x2D}, PcKey{'y', 0x15}}));
    // Held keys repeat: each repeat is a key.
    EXPECT_EQ(Feed({KeyDown(SDLK_b, SDL_SCANCODE_B), Text("b"), KeyDown(SDLK_b, SDL_SCANCODE_B), Text("b")}),
              (Keys{PcKey{'b', 0x30}, PcKey{'b', 0x30}}));
}

// With no key-down before the text there is no scan code to attach, so these keys carry scan 0.
TEST(PcKeys, TypedCharactersBecomeCodePageBytes) {
    // Characters typed with no key-down of their own (composed, or from an input method).
    EXPECT_EQ(Feed({Text("\xC3\xA9")}), (Keys{PcKey{0x82, 0}}));          // é
    // The character is converted, not copied: bytes C2 BD decode to U+00BD, yet the expected byte
    // is 0xAB.
    EXPECT_EQ(Feed({Text("\xC2\xBD")}), (Keys{PcKey{0xAB, 0}}));          // ½
    // Three UTF-8 bytes give one entry, and that entry is empty rather than left out, so the
    // reader of the list can tell that something was typed.
    EXPECT_EQ(Feed({Text("\xE2\x82\xAC")}), (Keys{std::nullopt}));        // € has no byte
    // One text event may hold several characters; each becomes its own key, in order: C3 BC gives
    // 0x81, then C3 9F gives 0xE1.
    EXPECT_EQ(Feed({Text("\xC3\xBC\xC3\x9F")}), (Keys{PcKey{0x81, 0}, PcKey{0xE1, 0}}));  // üß
}

}  // namespace
}  // namespace tavik::platform
