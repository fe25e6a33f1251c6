#include "platform/linux/terminal/picture/cell_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

// A colour as the terminal is told it: the 24-bit value, or a palette index.
using Shown = std::uint32_t;
// Of the terminal's colour: not known; of a glyph's: any will do.
constexpr Shown kNone = 0xFFFFFFFF;

class Quantise {
public:
    explicit Quantise(ColourDepth depth) : depth_(depth) {}

    Shown operator()(Rgb24 colour) {
        if (depth_ == ColourDepth::TrueColour) return colour;
        // A picture has few colours: a small cache saves most of the searches.
        Entry& e = cache_[(colour ^ colour >> 11 ^ colour >> 19) & (cache_.size() - 1)];
        if (!e.valid || e.colour != colour)
            e = {true, colour, static_cast<Shown>(depth_ == ColourDepth::Ansi256 ? Nearest256(colour)
                                                                                  : Nearest16(colour))};
        return e.shown;
    }

private:
    struct Entry {
        bool valid = false;
        Rgb24 colour = 0;
        Shown shown = 0;
    };
    ColourDepth depth_;
    std::array<Entry, 64> cache_{};
};

void AppendNumber(std::string& out, unsigned v) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

class Writer {
public:
    Writer(const CellGrid& grid, ColourDepth depth, std::string& out)
        : columns_(grid.columns), left_(grid.left), top_(grid.top), depth_(depth), out_(out) {}

    void cell(int column, int row, Shown upper, Shown lower) {
        moveTo(column, row);
        const Glyph g = choose(upper, lower);
        setColours(g.foreground, g.background);
        out_ += g.bytes;
        if (column + 1 < columns_) {
            cursorColumn_ = column + 1;
        } else {
            cursorRow_ = -1;  // pending wrap: where the next character goes is the terminal's affair
        }
    }

private:
    struct Glyph {
        const char* bytes;
        Shown foreground, background;  // what must be set
    };

    Glyph choose(Shown upper, Shown lower) const {
        auto changes = [&](const Glyph& g) {
            return (g.foreground != kNone && g.foreground != foreground_) +
                   (g.background != kNone && g.background != background_);
        };
        // One colour is a space on it: a font may lack the full block or draw it short.
        if (upper == lower) return {" ", kNone, upper};
        const Glyph both[2] = {{"\xe2\x96\x80", upper, lower}, {"\xe2\x96\x84", lower, upper}};
        return changes(both[1]) < changes(both[0]) ? both[1] : both[0];
    }

    void moveTo(int column, int row) {
        if (row == cursorRow_ && column == cursorColumn_) return;
        out_ += "\x1b[";
        if (row == cursorRow_ && column > cursorColumn_) {
            if (column - cursorColumn_ > 1) AppendNumber(out_, column - cursorColumn_);
            out_ += 'C';
        } else {
            AppendNumber(out_, top_ + row + 1);
            out_ += ';';
            AppendNumber(out_, left_ + column + 1);
            out_ += 'H';
        }
        cursorRow_ = row;
        cursorColumn_ = column;
    }

    void setColours(Shown foreground, Shown background) {
        const bool fg = foreground != kNone && foreground != foreground_;
        const bool bg = background != kNone && background != background_;
        if (!fg && !bg) return;
        out_ += "\x1b[";
        if (fg) appendColour(foreground, false);
        if (fg && bg) out_ += ';';
        if (bg) appendColour(background, true);
        out_ += 'm';
        if (fg) foreground_ = foreground;
        if (bg) background_ = background;
    }

    void appendColour(Shown c, bool background) {
        AppendSgrColour(out_, depth_, c, background);  // Monochrome, not for pictures: as the 16
    }

    int columns_, left_, top_;
    ColourDepth depth_;
    std::string& out_;
    int cursorRow_ = -1, cursorColumn_ = -1;  // -1: not known
    Shown foreground_ = kNone, background_ = kNone;
};

struct Change {
    int column, row;
    Shown upper, lower;
};

std::uint64_t PairKey(Shown a, Shown b) {
    return a < b ? std::uint64_t{a} << 32 | b : std::uint64_t{b} << 32 | a;
}

// Cells of the same two colours (either way up) are written one after the other, so that
// their colours are set once: setting them costs several cursor moves' worth of bytes. A cell of
// one colour joins the largest group that has its colour. Groups go in the order they first
// appear, each in the grid's order.
std::vector<Change> InColourGroups(const std::vector<Change>& changes) {
    std::unordered_map<std::uint64_t, int> groupOf;
    std::vector<int> sizes, group(changes.size());
    auto groupFor = [&](std::uint64_t key) {
        const auto [at, fresh] = groupOf.try_emplace(key, static_cast<int>(sizes.size()));
        if (fresh) sizes.push_back(0);
        return at->second;
    };
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (changes[i].upper != changes[i].lower) ++sizes[group[i] = groupFor(PairKey(changes[i].upper, changes[i].lower))];
    std::unordered_map<Shown, int> largest;
    for (const auto& [key, g] : groupOf)
        for (const Shown colour : {static_cast<Shown>(key >> 32), static_cast<Shown>(key)}) {
            int& best = largest.try_emplace(colour, g).first->second;
            if (sizes[g] > sizes[best] || (sizes[g] == sizes[best] && g < best)) best = g;
        }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].upper != changes[i].lower) continue;
        const auto joined = largest.find(changes[i].upper);
        group[i] = joined != largest.end() ? joined->second : groupFor(PairKey(changes[i].upper, changes[i].upper));
    }
    std::vector<std::size_t> order(changes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return group[a] < group[b]; });
    std::vector<Change> grouped;
    grouped.reserve(changes.size());
    for (const std::size_t i : order) grouped.push_back(changes[i]);
    return grouped;
}

}  // namespace

std::string CellUpdate(const CellGrid& shown, const CellGrid& now, ColourDepth depth) {
    const bool redraw = shown.columns != now.columns || shown.rows != now.rows || shown.left != now.left ||
                        shown.top != now.top;
    Quantise quantise(depth);
    std::vector<Change> changes;
    for (int row = 0; row < now.rows; ++row)
        for (int column = 0; column < now.columns; ++column) {
            const HalfBlockCell& n = now.at(column, row);
            const Shown upper = quantise(n.upper), lower = quantise(n.lower);
            if (!redraw) {
                const HalfBlockCell& s = shown.at(column, row);
                if (s == n || (quantise(s.upper) == upper && quantise(s.lower) == lower)) continue;
            }
            changes.push_back({column, row, upper, lower});
        }
    std::string out;
    // Bold, blink or reverse left from before would change how the cells look.
    if (redraw) out += "\x1b[0m";
    Writer writer(now, depth, out);
    for (const Change& c : InColourGroups(changes)) writer.cell(c.column, c.row, c.upper, c.lower);
    return out;
}

std::string EraseToBlack(ColourDepth depth) {
    std::string out = "\x1b[0;";
    AppendSgrColour(out, depth, Quantise(depth)(0x000000), true);
    return out + "m\x1b[2J\x1b[0m";
}

}  // namespace tavik::platform
