/*
 * Turns keystrokes into pairs of character code and scan code by table and by rule. A caller
 * reduces the held modifiers to one with ModifierOf, then asks SpecialStroke for the keys in
 * kSpecial, or CtrlStroke and AltStroke for the typing block. ScanOfAscii and AsciiOfScan map
 * between characters and scan codes through the same kRows table, so a change to a row moves the
 * codes CtrlStroke returns as well.
 */
#include "machine/keyboard.h"

#include <array>
#include <string_view>

#include "machine/scan_codes.h"

namespace tavik::machine {
namespace {

using Code = std::optional<PcKey>;
using namespace scan;

constexpr Code C(std::uint8_t code, std::uint8_t scan) { return PcKey{code, scan}; }
// Code 0 marks an extended key, so its second byte need not be the key's own scan code: F1 is 59
// plain but 84 with Shift.
constexpr Code X(std::uint8_t scan) { return PcKey{0, scan}; }
constexpr Code kDropped = std::nullopt;

struct Forms {
    Code plain, shift, ctrl, alt;
};

// Indexed by PcSpecialKey. Shift leaves the grey keys as they are.
const std::array<Forms, 32> kSpecial = {{
    {kEscKey, kEscKey, kEscKey, X(kEsc)},            // Esc
    {C(8, kBackspace), C(8, kBackspace), C(127, kBackspace), X(kBackspace)},  // Backspace
    {C(9, kTab), X(kTab), X(148), X(165)},                                    // Tab
    {C(13, kEnter), C(13, kEnter), C(10, kEnter), X(kEnter)},                 // Enter
    {C(13, kEnter), C(13, kEnter), C(10, kEnter), X(166)},                    // keypad Enter
    {X(59), X(84), X(94), X(104)},                   // F1
    {X(60), X(85), X(95), X(105)},
    {X(61), X(86), X(96), X(106)},
    {X(62), X(87), X(97), X(107)},
    {X(63), X(88), X(98), X(108)},
    {X(64), X(89), X(99), X(109)},
    {X(65), X(90), X(100), X(110)},
    {X(66), X(91), X(101), X(111)},
    {X(67), X(92), X(102), X(112)},
    {X(68), X(93), X(103), X(113)},                  // F10
    {X(133), X(135), X(137), X(139)},                // F11
    {X(134), X(136), X(138), X(140)},                // F12
    {X(kHome), X(kHome), X(119), X(151)},            // Home
    {X(kUp), X(kUp), X(141), X(152)},                // Up
    {X(kPageUp), X(kPageUp), X(132), X(153)},        // PgUp
    {X(kLeft), X(kLeft), X(115), X(155)},            // Left
    {X(kRight), X(kRight), X(116), X(157)},          // Right
    {X(kEnd), X(kEnd), X(117), X(159)},              // End
    {X(kDown), X(kDown), X(145), X(160)},            // Down
    {X(kPageDown), X(kPageDown), X(118), X(161)},    // PgDn
    {X(kInsert), X(kInsert), X(146), X(162)},        // Ins
    {X(kDelete), X(kDelete), X(147), X(163)},        // Del
    {X(76), X(76), X(143), kDropped},                // keypad 5 without NumLock
    {C('/', 53), C('/', 53), X(149), X(164)},        // keypad /
    {C('*', 55), C('*', 55), X(150), X(55)},         // keypad *
    {C('-', 74), C('-', 74), X(142), X(74)},         // keypad -
    {C('+', 78), C('+', 78), X(144), X(78)},         // keypad +
}};
// Checks the number of entries only; their order must be kept in step with PcSpecialKey by hand,
// since SpecialStroke indexes by the enum's value.
static_assert(kSpecial.size() == static_cast<std::size_t>(PcSpecialKey::KeypadPlus) + 1);

// The typing block on the US layout, row by row from the scan code each row starts at.
struct KeyRow {
    // A character's position in either string is its distance from firstScan, so both strings need
    // the same length and no gaps; where scan codes jump, a new row starts.
    std::uint8_t firstScan;
    std::string_view plain, shifted;
};
constexpr std::array<KeyRow, 5> kRows = {{
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {57, " ", " "},
}};

}  // namespace

Modifier ModifierOf(bool shift, bool ctrl, bool alt) {
    if (alt) return Modifier::Alt;
    if (ctrl) return Modifier::Ctrl;
    return shift ? Modifier::Shift : Modifier::None;
}

std::optional<PcKey> SpecialStroke(PcSpecialKey key, Modifier modifier) {
    const Forms& forms = kSpecial[static_cast<std::size_t>(key)];
    switch (modifier) {
        case Modifier::None: return forms.plain;
        case Modifier::Shift: return forms.shift;
        case Modifier::Ctrl: return forms.ctrl;
        case Modifier::Alt: return forms.alt;
    }
    return kDropped;
}

std::uint8_t ScanOfAscii(char ascii) {
    for (const KeyRow& row : kRows) {
        for (std::string_view chars : {row.plain, row.shifted}) {
            // The plain and shifted characters of a key share a position: '!' is found at 0 in the
            // first row's shifted string and gives 2, just as '1' does.
            if (auto at = chars.find(ascii); at != std::string_view::npos) {
                return static_cast<std::uint8_t>(row.firstScan + at);
            }
        }
    }
    return 0;
}

char AsciiOfScan(std::uint8_t scan) {
    for (const KeyRow& row : kRows) {
        // The upper bound keeps codes in the gaps between rows, such as 28 and 29, from indexing
        // past a string; they fall through to 0.
        if (scan >= row.firstScan && scan < row.firstScan + row.plain.size()) return row.plain[scan - row.firstScan];
    }
    return 0;
}

std::optional<PcKey> CtrlStroke(char base) {
    const std::uint8_t scan = ScanOfAscii(base);
    // For 'c' this gives code 3 with scan 43 + 3 = 46, the same pair as kCtrlCKey. An upper-case
    // letter matches no case below and is dropped.
    if (base >= 'a' && base <= 'z') return C(static_cast<std::uint8_t>(base - 'a' + 1), scan);
    switch (base) {
        case '[': return C(27, scan);
        case '\\': return C(28, scan);
        case ']': return C(29, scan);
        case '6': return C(30, scan);  // Ctrl+^
        case '-': return C(31, scan);  // Ctrl+_
        // A plain code 0 with scan 0 would read as Ctrl+Break, so NUL goes out as an extended key
        // with scan 3.
        case '2': return X(3);         // Ctrl+@, the NUL character
        case ' ': return C(' ', scan);
        default: return kDropped;
    }
}

std::optional<PcKey> AltStroke(std::uint8_t scan) {
    // The digit row moves to 120..131: scan 2 ('1') gives 120, and scan 13 ('=') gives 131.
    // Unshifted, these would look like other keys' scan codes.
    if (scan >= 2 && scan <= 13) return X(static_cast<std::uint8_t>(scan + 118));  // 1..0 - =
    if (scan == 57) return C(' ', 57);
    if ((scan >= 16 && scan <= 27) || (scan >= 30 && scan <= 41) || (scan >= 43 && scan <= 53)) {
        return X(scan);  // letters and the punctuation between them
    }
    return kDropped;
}

}  // namespace tavik::machine
