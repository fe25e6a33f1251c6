// Bytes typed in a terminal as PC keys.
#include "platform/linux/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

using Keys = std::vector<std::optional<PcKey>>;

Keys Decode(std::initializer_list<std::string_view> reads) {
    TerminalKeyDecoder decoder;
    Keys keys;
    for (std::string_view r : reads) decoder.feed(r, keys);
    return keys;
}

TEST(TerminalKeys, BytesAndSequencesGiveThePcCodes) {
    struct Case {
        const char* bytes;
        Keys keys;
    };
    const Case cases[] = {
        {"\r", {PcKey{13, 0x1C}}},
        {"\x7f", {PcKey{8, 0x0E}}},
        {"\t", {PcKey{9, 0x0F}}},
        {"\x1b", {PcKey{27, 0x01}}},
        {"\x03", {PcKey{3, 0x2E}}},
        {"\x1a", {PcKey{26, 0x2C}}},
        {"q1 ", {PcKey{'q', 0x10}, PcKey{'1', 0x02}, PcKey{' ', 0x39}}},
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {PcKey{0, 0x48}, PcKey{0, 0x50}, PcKey{0, 0x4D}, PcKey{0, 0x4B}}},
        {"\x1b[H\x1b[F\x1b[1~\x1b[4~", {PcKey{0, 0x47}, PcKey{0, 0x4F}, PcKey{0, 0x47}, PcKey{0, 0x4F}}},
        {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {PcKey{0, 0x52}, PcKey{0, 0x53}, PcKey{0, 0x49}, PcKey{0, 0x51}}},
        {"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[24~", {PcKey{0, 0x3B}, PcKey{0, 0x3E}, PcKey{0, 0x3F}, PcKey{0, 0x44}, PcKey{0, 0x86}}},
        {"\x1b[1;5D", {PcKey{0, 0x73}}},       // Ctrl+Left
        {"\x1b[1;3A", {PcKey{0, 0x98}}},       // Alt+Up
        {"\x1b[1;2P", {PcKey{0, 0x54}}},       // Shift+F1
        {"\x1b[24;5~", {PcKey{0, 0x8A}}},      // Ctrl+F12
        {"\x1b[Z", {PcKey{0, 0x0F}}},          // Shift+Tab
        {"\x1bx\x1bX\x1b" "5", {PcKey{0, 0x2D}, PcKey{0, 0x2D}, PcKey{0, 0x7C}}},  // Alt as ESC prefix
        {"\x1b[200~", {}},                     // a sequence with no PC key
        {"\xc3\xa9", {PcKey{0x82, 0}}},
        {"\xe2\x82\xac", {std::nullopt}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode({c.bytes}), c.keys) << testing::PrintToString(std::string(c.bytes));
}

TEST(TerminalKeys, ACharacterSplitAcrossReadsIsOneKey) {
    EXPECT_EQ(Decode({"a\xc3", "\xa9" "b"}), (Keys{PcKey{'a', 0x1E}, PcKey{0x82, 0}, PcKey{'b', 0x30}}));
    // A lead byte cut short by a new character gives no byte, and the decoding goes on.
    EXPECT_EQ(Decode({"\xc3" "a"}), (Keys{std::nullopt, PcKey{'a', 0x1E}}));
}

}  // namespace
}  // namespace tavik::platform
