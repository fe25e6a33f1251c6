// The code page against the C library's own table of it, and the rules for typed text.
#include "machine/codepage437.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace tavik::machine {
namespace {

// Decodes code page 437 bytes through iconv, one code point for each byte. Without an IBM437
// converter the result is empty, which the caller's size check reports before indexing it.
std::u32string FromIconv(std::string bytes) {
    // Naming the byte order keeps iconv from writing a byte order mark first, which would shift
    // the entries by one. The bytes are then read in place as char32_t, so the host has to be
    // little-endian.
    iconv_t cd = iconv_open("UTF-32LE", "IBM437");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::u32string out(bytes.size(), U'\0');
    char* in = bytes.data();
    auto* outBytes = reinterpret_cast<char*>(out.data());
    std::size_t inLeft = bytes.size(), outLeft = out.size() * 4;
    iconv(cd, &in, &inLeft, &outBytes, &outLeft);
    iconv_close(cd);
    // outLeft is the room left unused, in bytes: 128 characters fill all 512 and keep the size at
    // 128, while a conversion that stops early gives a shorter string.
    out.resize(out.size() - outLeft / 4);
    return out;
}

TEST(CodePage437, UpperHalfMatchesTheSystemTableAndReadsBack) {
    std::string upper;
    for (int b = 0x80; b <= 0xFF; ++b) upper += static_cast<char>(b);
    const std::u32string reference = FromIconv(upper);
    ASSERT_EQ(reference.size(), 128u) << "the C library has no IBM437 table";
    for (int b = 0x80; b <= 0xFF; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(GlyphOf(byte), reference[b - 0x80]) << "byte " << b;
        EXPECT_EQ(ByteOfTyped(GlyphOf(byte)), byte) << "byte " << b;
    }
}

TEST(CodePage437, ControlBytesShowAsSymbolsNeverAsControls) {
    EXPECT_EQ(GlyphUtf8(0x01), "\u263A");
    EXPECT_EQ(GlyphUtf8(0x0D), "\u266A");
    EXPECT_EQ(GlyphUtf8(0x1B), "\u2190");
    EXPECT_EQ(GlyphUtf8(0x7F), "\u2302");
    EXPECT_EQ(GlyphUtf8(0x00), " ");
    for (int b = 0; b < 256; ++b) {
        const char32_t g = GlyphOf(static_cast<std::uint8_t>(b));
        EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << "byte " << b;
        const unsigned char a = static_cast<unsigned char>(GlyphAscii(static_cast<std::uint8_t>(b)));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "byte " << b;
    }
    EXPECT_EQ(GlyphAscii('A'), 'A');
    EXPECT_EQ(GlyphAscii(0xC4), '-');
}

TEST(CodePage437, OnlyPrintableCharactersAreTyped) {
    EXPECT_EQ(ByteOfTyped(U'a'), 'a');
    EXPECT_EQ(ByteOfTyped(U'~'), '~');
    EXPECT_EQ(ByteOfTyped(U'\u00E9'), 0x82);
    EXPECT_EQ(ByteOfTyped(U'\u00A0'), 0xFF);
    EXPECT_EQ(ByteOfTyped(U'\u20AC'), std::nullopt);  // €
    EXPECT_EQ(ByteOfTyped(U'\u263A'), std::nullopt);  // shown for byte 1, but not typed as it
    EXPECT_EQ(ByteOfTyped(U'\x7F'), std::nullopt);
    EXPECT_EQ(ByteOfTyped(U'\r'), std::nullopt);
}

TEST(CodePage437, Utf8DecodingKeepsAnIncompleteTail) {
    std::u32string out;
    // The result is the number of bytes used up. E2 82 are the first two of the euro sign's three
    // bytes, so only the 'a' counts.
    EXPECT_EQ(DecodeUtf8("a\xE2\x82", out), 1u);
    EXPECT_EQ(out, U"a");
    out.clear();
    EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80x", out), 8u);
    EXPECT_EQ(out, U"\u20AC\U0001F600x");
    out.clear();
    // A continuation byte without a lead byte can't be completed by later input, so it is used up
    // as U+FFFD instead of being held back.
    EXPECT_EQ(DecodeUtf8("\x80z", out), 2u);
    EXPECT_EQ(out, U"\uFFFDz");
}

}  // namespace
}  // namespace tavik::machine
