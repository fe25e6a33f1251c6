/*
 * Reads text back out of a graphics picture by matching cells of pixels against the font.
 * ScreenWords walks the grid and CellCharacter packs each cell into one byte per row, the key into
 * the table that Characters builds from the glyphs. Tidied and HasWord then clean each line and
 * decide whether it is kept. A match is exact, so one stray lit pixel makes a cell unreadable.
 */
#include "platform/web/screen_words.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <map>

#include "machine/fonts.h"

namespace tavik::platform {

using namespace machine;

namespace {

constexpr int kCellWidth = 8;
constexpr char kFirst = '!', kLast = '~';

// The printable characters by their glyphs, the first of any two alike.
template <std::size_t kRows>
const std::map<std::array<std::uint8_t, kRows>, char>& Characters() {
    // Built at the first call and kept, one table for each kRows.
    static const auto characters = [] {
        std::map<std::array<std::uint8_t, kRows>, char> found;
        for (char c = kFirst; c <= kLast; ++c) {
            const auto code = static_cast<std::uint8_t>(c);
            if constexpr (kRows == 8) found.emplace(font::Glyph8x8(code), c);
            else found.emplace(font::Glyph8x16(code), c);
        }
        return found;
    }();
    return characters;
}

// What the cell shows: ' ' when it is blank, 0 when it is no printable ASCII character.
template <std::size_t kRows>
char CellCharacter(const VideoMemory& video, const std::array<bool, 256>& lit, int top, int left) {
    std::array<std::uint8_t, kRows> bits{};
    bool any = false;
    for (std::size_t y = 0; y < kRows; ++y) {
        const std::uint8_t* row = video.pixels.data() + (top + static_cast<int>(y)) * video.width + left;
        // The leftmost pixel is the high bit: pixels 0 and 7 lit give 0x81.
        for (int x = 0; x < kCellWidth; ++x)
            if (lit[row[x]]) bits[y] |= static_cast<std::uint8_t>(0x80 >> x);
        any = any || bits[y] != 0;
    }
    // Settled before the lookup, since the table starts at '!' and holds no space.
    if (!any) return ' ';
    const auto& characters = Characters<kRows>();
    const auto found = characters.find(bits);
    return found == characters.end() ? 0 : found->second;
}

// Counts letters in a row, starting again at anything else: "AB CD" has no word, "F1 END" has one
// at its D.
bool HasWord(const std::string& line) {
    int letters = 0;
    for (const char c : line) {
        letters = std::isalpha(static_cast<unsigned char>(c)) ? letters + 1 : 0;
        if (letters >= 3) return true;
    }
    return false;
}

// Unread cells as blanks, runs of blanks as one, none at the ends.
std::string Tidied(const std::string& cells) {
    std::string line;
    for (const char c : cells) {
        // An unread cell still parts its neighbours: 'H', 'I', 0, ' ', 'A' becomes "HI A".
        const char shown = c == 0 ? ' ' : c;
        if (shown == ' ' && (line.empty() || line.back() == ' ')) continue;
        line += shown;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace

std::string ScreenWords(const VideoMemory& video) {
    if (video.mode == DisplayMode::Text || video.width <= 0) return {};
    const int cellHeight = video.mode == DisplayMode::Graphics320 ? 8 : 16;
    std::array<bool, 256> lit{};
    // Judged by the palette's colour, not the number: a nonzero number set to black is unlit. With
    // 256 entries, any pixel byte is a valid index.
    for (std::size_t i = 0; i < lit.size(); ++i) lit[i] = video.palette[i] != Rgb6{};
    std::string text;
    // A cell that would pass the bottom or right edge is skipped, which keeps CellCharacter's
    // reads inside the picture.
    for (int top = 0; top + cellHeight <= video.height; top += cellHeight) {
        std::string cells;
        for (int left = 0; left + kCellWidth <= video.width; left += kCellWidth)
            cells += cellHeight == 8 ? CellCharacter<8>(video, lit, top, left)
                                  : CellCharacter<16>(video, lit, top, left);
        const std::string line = Tidied(cells);
        if (HasWord(line)) text += line + '\n';
    }
    return text;
}

}  // namespace tavik::platform
