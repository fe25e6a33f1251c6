#include "machine/keyboard.h"

#include <gtest/gtest.h>

namespace tavik::machine {
namespace {

// A host that knows a key's scan code (Windows reports the PC's own) finds the US key there:
// each typing-block key's unshifted character, both characters of a key leading back to it.
TEST(PcKeyboard, TheUsCharacterOfAScanCodeIsTheKeyScanOfAsciiNames) {
    for (int c = 0x20; c < 0x7F; ++c) {
        const std::uint8_t scan = ScanOfAscii(static_cast<char>(c));
        ASSERT_NE(scan, 0) << "no key types '" << static_cast<char>(c) << "'";
        const char plain = AsciiOfScan(scan);
        EXPECT_EQ(ScanOfAscii(plain), scan) << static_cast<char>(c);
    }
    EXPECT_EQ(AsciiOfScan(0x1E), 'a');
    EXPECT_EQ(AsciiOfScan(0x02), '1');
    EXPECT_EQ(AsciiOfScan(0x2B), '\\');
    EXPECT_EQ(AsciiOfScan(0x39), ' ');
    for (const std::uint8_t none : {0x00, 0x01, 0x0E, 0x1C, 0x3B, 0x56, 0xFF}) EXPECT_EQ(AsciiOfScan(none), 0) << int{none};
}

}  // namespace
}  // namespace tavik::machine
