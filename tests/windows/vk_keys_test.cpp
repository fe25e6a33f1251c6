/*
 * Feeds VkTranslator the events a window receives, a key-down and then its character units, and
 * compares the collected keys with those a PC keyboard gives. Both calls append to one vector, so
 * a key reported twice or not at all shows up as a wrong count. An entry without a value stands
 * for a character that has no PC byte.
 */
#include "platform/windows/vk_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

// One row of the table. An empty `keys` demands that the stroke yields nothing, while a nullopt
// inside it demands one entry that holds no key.
struct Stroke {
    const char* name;
    VkStroke down;
    std::u16string chars;  // the WM_CHAR units that follow the key-down
    std::vector<std::optional<PcKey>> keys;
};

// The defaults describe a plain key without modifiers. VkStroke takes `extended` before the
// modifiers and `base` last, unlike the parameters here, so the order in the braces matters.
VkStroke Down(int vk, std::uint8_t scan, char base = 0, bool shift = false, bool ctrl = false, bool alt = false,
              bool extended = false) {
    return VkStroke{vk, scan, extended, shift, ctrl, alt, base};
}

// A keystroke as a window gets it, key-down and characters, against what the PC's keyboard gave.
TEST(VkKeys, KeystrokesAsThePcGaveThem) {
    // AltGr arrives as Ctrl and Alt together, and those rows expect the character itself: AltGr+Q
    // gives '@', whereas Alt+X gives code 0 with the scan 0x2D.
    const std::vector<Stroke> strokes{
        {"a", Down('A', 0x1E, 'A'), u"a", {PcKey{'a', 0x1E}}},
        {"Shift+a", Down('A', 0x1E, 'A', true), u"A", {PcKey{'A', 0x1E}}},
        {"Enter, its character no second key", Down(VK_RETURN, 0x1C), u"\r", {PcKey{13, 0x1C}}},
        {"keypad Enter", Down(VK_RETURN, 0x1C, 0, false, false, false, true), u"\r", {PcKey{13, 0x1C}}},
        {"Esc", Down(VK_ESCAPE, 0x01), u"\x1b", {PcKey{27, 0x01}}},
        {"grey Left", Down(VK_LEFT, 0x4B, 0, false, false, false, true), u"", {PcKey{0, 0x4B}}},
        {"keypad 4 without NumLock", Down(VK_LEFT, 0x4B), u"", {PcKey{0, 0x4B}}},
        {"keypad 4 with NumLock", Down(VK_NUMPAD4, 0x4B), u"4", {PcKey{'4', 0x4B}}},
        {"Ctrl+Home", Down(VK_HOME, 0x47, 0, false, true, false, true), u"", {PcKey{0, 119}}},
        {"Ctrl+C, its character no second key", Down('C', 0x2E, 'C', false, true), u"\x03", {PcKey{3, 0x2E}}},
        {"Alt+X", Down('X', 0x2D, 'X', false, false, true), u"x", {PcKey{0, 0x2D}}},
        {"Alt+1", Down('1', 0x02, '1', false, false, true), u"1", {PcKey{0, 120}}},
        {"F1", Down(VK_F1, 0x3B), u"", {PcKey{0, 0x3B}}},
        {"Shift+F12", Down(VK_F12, 0x58, 0, true), u"", {PcKey{0, 0x88}}},
        {"Ctrl+Break", Down(VK_CANCEL, 0x46, 0, false, true, false, true), u"\x03", {kCtrlBreak}},
        {"Shift alone", Down(VK_SHIFT, 0x2A), u"", {}},
        {"AltGr+Q on a German layout", Down('Q', 0x10, 'Q', false, true, true), u"@", {PcKey{'@', 0x10}}},
        {"e acute on its own key", Down(0xBA, 0x1A, 0), u"\u00e9", {PcKey{0x82, 0x1A}}},
        {"Ctrl with that key: the US key's Ctrl code, as on Linux", Down(0xBA, 0x1A, 0, false, true), u"",
         {PcKey{27, 0x1A}}},
        {"Shift+keypad 7 with NumLock: Home", Down(VK_HOME, 0x47, 0, true), u"", {PcKey{0, 0x47}}},
        {"Pause alone: nothing", Down(VK_PAUSE, 0x45), u"", {}},
        {"the euro sign: no PC byte, a bell", Down('E', 0x12, 'E', false, true, true), u"\u20ac", {std::nullopt}},
        {"space", Down(VK_SPACE, 0x39, ' '), u" ", {PcKey{' ', 0x39}}},
        {"Ctrl+Space", Down(VK_SPACE, 0x39, ' ', false, true), u" ", {PcKey{' ', 0x39}}},
    };
    for (const Stroke& s : strokes) {
        // Each row gets a new translator, so that nothing remembered from one stroke can affect
        // the characters of the next.
        VkTranslator translator;
        std::vector<std::optional<PcKey>> out;
        translator.keyDown(s.down, out);
        for (char16_t c : s.chars) translator.character(c, out);
        // Has to stop the test on a mismatch, because the loop below uses out's size to index
        // s.keys as well.
        ASSERT_EQ(out.size(), s.keys.size()) << s.name;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].has_value(), s.keys[i].has_value()) << s.name;
            if (out[i] && s.keys[i]) {
                EXPECT_EQ(int{out[i]->code}, int{s.keys[i]->code}) << s.name;
                EXPECT_EQ(int{out[i]->scan}, int{s.keys[i]->scan}) << s.name;
            }
        }
    }
}

// A held key repeats its key-downs and characters; a character beyond the BMP comes as two
// units and is one bell.
TEST(VkKeys, RepeatsAndSurrogatePairs) {
    VkTranslator translator;
    std::vector<std::optional<PcKey>> out;
    for (int i = 0; i < 3; ++i) {
        translator.keyDown(Down('B', 0x30, 'B'), out);
        translator.character(u'b', out);
    }
    // Three b keys and one entry for the pair D83D DE00 make four; an entry for each unit would
    // make five.
    translator.keyDown(Down('Z', 0x2C, 'Z'), out);
    translator.character(u'\xD83D', out);
    translator.character(u'\xDE00', out);
    ASSERT_EQ(out.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], (PcKey{'b', 0x30}));
    EXPECT_FALSE(out[3].has_value());
}

}  // namespace
}  // namespace tavik::platform
