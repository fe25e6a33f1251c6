// The fonts' art as text: its rows read as bits, and each kind of mistake told, not drawn.
#include "machine/font_art.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tavik::machine::font {
namespace {

// All 256 codes of a font two rows high, each glyph its code's bits on its first row.
std::string Art() {
    std::string art = "# a comment\n";
    for (int code = 0; code < 256; ++code) {
        char line[16];
        std::snprintf(line, sizeof line, "\n0x%02X name\n", code);
        art += line;
        // The highest bit comes first, so code 0x41 is drawn as .X.....X and the byte expected of
        // each first row is the code itself.
        for (int bit = 7; bit >= 0; --bit) art += (code >> bit & 1) ? 'X' : '.';
        art += "\n........\n";
    }
    return art;
}

// Changes the first match only. `what` has to occur: otherwise find gives npos and replace throws
// std::out_of_range, so a case that no longer fits Art() fails instead of testing undamaged art.
std::string Replaced(std::string art, const std::string& what, const std::string& with) {
    return art.replace(art.find(what), what.size(), with);
}

TEST(FontArt, RowsAreBitsWithTheLeftmostPixelTheHighest) {
    const FontTable<2> font = FontFromArt<2>(Art());
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(font[code][0], code);
        EXPECT_EQ(font[code][1], 0);
    }
}

TEST(FontArt, EachMistakeIsToldInsteadOfDrawn) {
    struct Case {
        const char* what;
        std::string art;
        std::string told;
    };
    const std::string art = Art();
    // Each case spoils the good art in one place. Cutting 9 characters off the end removes the
    // last row of code 0xFF, eight dots and the line break; the repeated code comes with a
    // complete glyph, so only the repetition can be at fault.
    const Case cases[] = {
        {"a short row", Replaced(art, "0x41 name\n.X.....X", "0x41 name\n.X....X"), "a glyph row is 8 pixels wide, and a glyph has all its rows"},
        {"a row of another mark", Replaced(art, "0x41 name\n.X.....X", "0x41 name\n.X..o..X"), "a glyph row holds only '.' and 'X'"},
        {"a glyph without its last row", art.substr(0, art.size() - 9), "a glyph row is 8 pixels wide, and a glyph has all its rows"},
        {"a code twice", art + "\n0x41 again\n........\n........\n", "a code is drawn twice"},
        {"a code left out", Replaced(art, "\n0x7F name\n.XXXXXXX\n........\n", ""), "a code has no glyph"},
        {"a code that is not hex", Replaced(art, "0x41 name", "0xG1 name"), "a glyph's code is 0x and two hex digits"},
        {"a line that is no glyph", Replaced(art, "0x41 name", "A name"), "a glyph starts with its code, 0x and two hex digits"},
    };
    for (const Case& c : cases) {
        // Stays empty when nothing is thrown, so a mistake that goes unnoticed fails the
        // comparison below.
        std::string told;
        try {
            FontFromArt<2>(c.art);
        } catch (const char* why) {
            told = why;
        }
        EXPECT_EQ(told, c.told) << c.what;
    }
}

}  // namespace
}  // namespace tavik::machine::font
