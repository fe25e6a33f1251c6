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
        // Characters the code page has not are keys all the same: ж, €, 中, 😀.
        {"\xd0\xb6\xe2\x82\xac\xe4\xb8\xad\xf0\x9f\x98\x80",
         {kUnshownCharacter, kUnshownCharacter, kUnshownCharacter, kUnshownCharacter}},
        // A byte that cannot be in a sequence ends it, and is a key of its own.
        {"\x1b[1\r", {PcKey{13, 0x1C}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode({c.bytes}), c.keys) << testing::PrintToString(std::string(c.bytes));
}

TEST(TerminalKeys, ACharacterSplitAcrossReadsIsOneKey) {
    EXPECT_EQ(Decode({"a\xc3", "\xa9" "b"}), (Keys{PcKey{'a', 0x1E}, PcKey{0x82, 0}, PcKey{'b', 0x30}}));
    // A lead byte cut short by a new character is a character with no byte, and the decoding goes on.
    EXPECT_EQ(Decode({"\xc3" "a"}), (Keys{kUnshownCharacter, PcKey{'a', 0x1E}}));
}

TEST(TerminalKeys, ATerminalsSequenceSplitAcrossReadsIsNoKeys) {
    const PcKey x{'x', 0x2D};
    struct Case {
        const char* what;
        std::initializer_list<std::string_view> reads;
        Keys keys;
    } cases[] = {
        {"a late attributes answer", {"\x1b[?6", "2;4c" "x"}, {x}},
        {"a cell-size answer", {"\x1b[6;1", "6;8t" "x"}, {x}},
        {"an SGR mouse report", {"\x1b[<0;1", "0;5M" "x"}, {x}},
        {"cut after the Esc", {"\x1b", "[?62;4c" "x"}, {x}},
        {"an arrow cut after its CSI", {"\x1b[", "A"}, {PcKey{0, 0x48}}},
        {"an arrow cut after its Esc", {"\x1b", "OP"}, {PcKey{0, 0x3B}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.reads), c.keys) << c.what;
}

// The attributes and cell-size answers are kept as they came, for the record; the other
// sequences of the terminal's own are not.
TEST(TerminalKeys, LateAnswersAreKeptNotTyped) {
    TerminalKeyDecoder decoder;
    Keys keys;
    for (std::string_view read : {"\x1b[?63;1;", "4cx\x1b[6;16;8t", "\x1b[0n\x1b[8;30;100t\x1b[?1;2c"}) decoder.feed(read, keys);
    EXPECT_EQ(keys, (Keys{PcKey{'x', 0x2D}}));
    EXPECT_EQ(decoder.takeAnswers(), "\x1b[?63;1;4c\x1b[6;16;8t\x1b[?1;2c");
    EXPECT_EQ(decoder.takeAnswers(), "");
    EXPECT_EQ(decoder.statusAnswers(), 1u);
}

TEST(TerminalKeys, WhatIsLeftUnfinishedIsGivenUpOnWhenNothingMoreComes) {
    struct Case {
        const char* bytes;
        Keys keys;
    } cases[] = {
        {"\x1b", {PcKey{27, 0x01}}},        // the Esc key
        {"\x1b[", {PcKey{0, 0x1A}}},        // Alt+[
        {"\x1b[?62;", {}},                  // an answer cut short: nothing
        {"\xe2\x82", {kUnshownCharacter}},  // a character cut short
    };
    for (const Case& c : cases) {
        TerminalKeyDecoder decoder;
        Keys keys;
        decoder.feed(c.bytes, keys);
        EXPECT_TRUE(keys.empty() && decoder.waiting()) << testing::PrintToString(std::string(c.bytes));
        decoder.flush(keys);
        EXPECT_EQ(keys, c.keys) << testing::PrintToString(std::string(c.bytes));
        EXPECT_FALSE(decoder.waiting());
    }
    // A sequence longer than any is not one: dropped without waiting.
    TerminalKeyDecoder decoder;
    Keys keys;
    decoder.feed("\x1b[" + std::string(80, '1'), keys);
    EXPECT_FALSE(decoder.waiting());
}

TEST(TerminalKeys, ASingleByteLocalesBytesAreOneKeyEach) {
    const auto latin1 = HighBytesOf("ISO-8859-1");
    ASSERT_TRUE(latin1);
    Keys keys;
    TerminalKeyDecoder decoder(latin1);
    decoder.feed("\xe9", keys);  // é, with no UTF-8 continuation to wait for
    decoder.feed("\xff", keys);  // ÿ
    EXPECT_EQ(keys, (Keys{PcKey{0x82, 0}, PcKey{0x98, 0}}));
    EXPECT_FALSE(decoder.waiting());

    // KOI8-R's а: a key the code page has not.
    const auto koi8 = HighBytesOf("KOI8-R");
    ASSERT_TRUE(koi8);
    Keys cyrillic;
    TerminalKeyDecoder(koi8).feed("\xc1", cyrillic);
    EXPECT_EQ(cyrillic, (Keys{kUnshownCharacter}));

    // UTF-8 and plain ASCII (the C locale) decode as UTF-8.
    EXPECT_FALSE(HighBytesOf("UTF-8"));
    EXPECT_FALSE(HighBytesOf("ANSI_X3.4-1968"));
}

}  // namespace
}  // namespace tavik::platform
