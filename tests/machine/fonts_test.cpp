// The two bitmap fonts of the graphics modes, checked on both: which codes are blank, that
// glyphs are told apart, that text keeps its spacing, that line characters join and that the
// block elements tile.
#include "machine/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tavik::machine::font {
namespace {

using Rows = std::vector<std::uint8_t>;

struct FontCase {
  const char* name;
  int height;
  int x_top;     // first row of a lowercase letter without ascender
  int baseline;  // last row of a letter without descender
};

void PrintTo(const FontCase& font, std::ostream* out) { *out << font.name; }

Rows GlyphRows(int height, std::uint8_t code) {
  if (height == 8) {
    const Glyph8& glyph = Glyph8x8(code);
    return {glyph.begin(), glyph.end()};
  }
  const Glyph16& glyph = Glyph8x16(code);
  return {glyph.begin(), glyph.end()};
}

bool IsBlank(const Rows& rows) {
  return std::all_of(rows.begin(), rows.end(), [](std::uint8_t row) { return row == 0; });
}

int Ink(const Rows& rows) {
  int count = 0;
  for (std::uint8_t row : rows) count += std::popcount(row);
  return count;
}

// Bit y set when row y has ink in column x (0 is the left edge).
std::uint32_t ColumnInk(const Rows& rows, int x) {
  std::uint32_t column = 0;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    if ((rows[y] >> (7 - x) & 1) != 0) column |= 1u << y;
  }
  return column;
}

class FontTest : public ::testing::TestWithParam<FontCase> {
 protected:
  Rows Glyph(int code) const { return GlyphRows(GetParam().height, static_cast<std::uint8_t>(code)); }
};

TEST_P(FontTest, OnlyNulSpaceAndNoBreakSpaceAreBlank) {
  for (int code = 0; code < 256; ++code) {
    const bool blank_code = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(IsBlank(Glyph(code)), blank_code) << "code 0x" << std::hex << code;
  }
}

TEST_P(FontTest, NoTwoCodesShareAGlyphExceptTheBlanks) {
  // A glyph of up to 16 rows packed into two words.
  std::map<std::pair<std::uint64_t, std::uint64_t>, int> first_code;
  for (int code = 0; code < 256; ++code) {
    const Rows rows = Glyph(code);
    if (IsBlank(rows)) continue;
    std::pair<std::uint64_t, std::uint64_t> key{};
    for (std::size_t y = 0; y < rows.size(); ++y) (y < 8 ? key.first : key.second) |= std::uint64_t{rows[y]} << 8 * (y % 8);
    const auto [it, fresh] = first_code.emplace(key, code);
    EXPECT_TRUE(fresh) << "code 0x" << std::hex << code << " repeats 0x" << it->second;
  }
}

// Column 7 is the gap between neighbouring characters of text.
TEST_P(FontTest, LettersDigitsAndSignsLeaveTheRightColumnClear) {
  for (int code = 0x21; code <= 0xAF; ++code) {
    EXPECT_EQ(ColumnInk(Glyph(code), 7), 0u) << "code 0x" << std::hex << code;
  }
}

TEST_P(FontTest, AccentedLettersKeepTheBodyOfTheirBaseLetter) {
  struct Accented {
    int code;
    char base;
  };
  const Accented letters[] = {
      {0x81, 'u'}, {0x82, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0x87, 'c'}, {0x88, 'e'},
      {0x89, 'e'}, {0x8A, 'e'}, {0x93, 'o'}, {0x94, 'o'}, {0x95, 'o'}, {0x96, 'u'}, {0x97, 'u'},
      {0x98, 'y'}, {0xA0, 'a'}, {0xA2, 'o'}, {0xA3, 'u'}, {0xA4, 'n'},
  };
  const FontCase& font = GetParam();
  for (const Accented& letter : letters) {
    const Rows accented = Glyph(letter.code);
    const Rows base = Glyph(letter.base);
    for (int y = font.x_top; y <= font.baseline; ++y) {
      EXPECT_EQ(accented[y], base[y]) << "code 0x" << std::hex << letter.code << " row " << y;
    }
  }
}

// Up, down, left and right arm of each line character: 0 none, 1 single, 2 double.
struct Arms {
  int code, up, down, left, right;
};
constexpr Arms kLineCharacters[] = {
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0},
    {0xB7, 0, 2, 1, 0}, {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0},
    {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0}, {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0},
    {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1}, {0xC2, 0, 1, 1, 1},
    {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
    {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2},
    {0xCB, 0, 2, 2, 2}, {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2},
    {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1}, {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1},
    {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2}, {0xD6, 0, 2, 0, 1},
    {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
};

// Every arm meets the cell edge exactly where the plain line of its weight does, so frames drawn
// from any mix of these characters close without gaps or stubs.
TEST_P(FontTest, LineCharactersJoinTheirNeighbours) {
  const int bottom = GetParam().height - 1;
  const std::uint32_t across[] = {0, ColumnInk(Glyph(0xC4), 0), ColumnInk(Glyph(0xCD), 0)};
  const std::uint8_t down[] = {0, Glyph(0xB3)[0], Glyph(0xBA)[0]};
  ASSERT_EQ(std::popcount(across[1]), 1);
  ASSERT_EQ(std::popcount(across[2]), 2);
  ASSERT_EQ(std::popcount(down[1]), 1);
  ASSERT_EQ(std::popcount(down[2]), 2);
  for (const Arms& arms : kLineCharacters) {
    const Rows rows = Glyph(arms.code);
    SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << arms.code);
    EXPECT_EQ(rows[0], down[arms.up]);
    EXPECT_EQ(rows[bottom], down[arms.down]);
    EXPECT_EQ(ColumnInk(rows, 0), across[arms.left]);
    EXPECT_EQ(ColumnInk(rows, 7), across[arms.right]);
  }
}

TEST_P(FontTest, BlockHalvesTileTheFullBlockAndShadesDarkenInOrder) {
  const Rows full = Glyph(0xDB);
  EXPECT_EQ(Ink(full), 8 * GetParam().height);
  const int halves[][2] = {{0xDF, 0xDC}, {0xDD, 0xDE}};  // upper/lower, left/right
  for (const auto& pair : halves) {
    const Rows a = Glyph(pair[0]);
    const Rows b = Glyph(pair[1]);
    EXPECT_EQ(Ink(a), Ink(b));
    for (std::size_t y = 0; y < full.size(); ++y) {
      EXPECT_EQ(a[y] & b[y], 0) << "row " << y;
      EXPECT_EQ(a[y] | b[y], 0xFF) << "row " << y;
    }
  }
  EXPECT_LT(Ink(Glyph(0xB0)), Ink(Glyph(0xB1)));
  EXPECT_LT(Ink(Glyph(0xB1)), Ink(Glyph(0xB2)));
  EXPECT_LT(Ink(Glyph(0xB2)), Ink(full));
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontTest,
                         ::testing::Values(FontCase{"Font8x8", 8, 2, 6},
                                           FontCase{"Font8x16", 16, 6, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// Text rows of the 640x480 mode sit directly on each other; the clear rows keep them apart.
TEST(Font8x16Test, PrintableAsciiLeavesTheTopTwoRowsAndTheBottomRowClear) {
  for (int code = 0x21; code <= 0x7E; ++code) {
    const Glyph16& glyph = Glyph8x16(static_cast<std::uint8_t>(code));
    EXPECT_EQ(glyph[0] | glyph[1] | glyph[15], 0) << "code 0x" << std::hex << code;
  }
}

}  // namespace
}  // namespace tavik::machine::font
