#include "platform/linux/terminal/picture/cell_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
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

int Digits(int v) { return v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : v < 10000 ? 4 : 5; }

// A place on the terminal, from 1.
struct Place {
    int row = 0, column = 0;
};

// One cursor move in the fewest bytes: the position itself (CUP), or a part along the column
// and one along the row, each relative (CUU/CUD, CUF/CUB, or backspaces for a few cells back)
// or absolute (VPA, CHA), or a line's start below or above (CNL/CPL) and along it.
class Move {
public:
    // From a place not known: the position alone.
    static Move To(Place to) { return Move(to, nullptr); }
    static Move Between(Place from, Place to) { return Move(to, &from); }

    int size() const { return size_; }
    void append(std::string& out) const {
        appendPart(out, first_);
        appendPart(out, second_);
    }

private:
    struct Part {
        char final = 0;  // 0: none; '\b': `count` backspaces; 'H': the position
        int count = 0;
    };

    Move(Place to, const Place* from) : to_(to) {
        consider({'H', 0}, {});
        if (!from) return;
        const Part vertical = Along(from->row, to.row, 'B', 'A', 'd');
        consider(vertical, Along(from->column, to.column, 'C', 'D', 'G', true));
        if (to.row != from->row)
            consider({to.row > from->row ? 'E' : 'F', std::abs(to.row - from->row)}, Along(1, to.column, 'C', 'D', 'G'));
    }

    // From `from` to `to`: relative, or absolute where that is shorter.
    static Part Along(int from, int to, char forward, char back, char absolute, bool backspaces = false) {
        if (from == to) return {};
        const Part relative{to > from ? forward : back, std::abs(to - from)};
        const Part exact{absolute, to};
        Part best = PartSize(relative) <= PartSize(exact) ? relative : exact;
        if (backspaces && to < from && from - to < PartSize(best)) best = {'\b', from - to};
        return best;
    }

    // A parameter of 1 is left out: it is every move's default.
    static int CountSize(int n) { return n == 1 ? 0 : Digits(n); }
    static int PartSize(Part p) {
        if (p.final == 0) return 0;
        if (p.final == '\b') return p.count;
        return 3 + CountSize(p.count);
    }
    int size(Part a, Part b) const {
        if (a.final == 'H') {
            // CSI row;column H, with the column left out when it is the first, and both at home.
            const int column = to_.column == 1 ? 0 : 1 + Digits(to_.column);
            return 3 + (to_.row == 1 && to_.column == 1 ? 0 : Digits(to_.row) + column);
        }
        return PartSize(a) + PartSize(b);
    }
    void consider(Part a, Part b) {
        const int n = size(a, b);
        if (first_.final && n >= size_) return;
        first_ = a, second_ = b, size_ = n;
    }

    void appendPart(std::string& out, Part p) const {
        if (p.final == 0) return;
        if (p.final == '\b') return out.append(static_cast<std::size_t>(p.count), '\b'), void();
        out += "\x1b[";
        if (p.final == 'H') {
            if (to_.row != 1 || to_.column != 1) AppendNumber(out, static_cast<unsigned>(to_.row));
            if (to_.column != 1) {
                out += ';';
                AppendNumber(out, static_cast<unsigned>(to_.column));
            }
        } else if (p.count != 1) {
            AppendNumber(out, static_cast<unsigned>(p.count));
        }
        out += p.final;
    }

    Place to_;
    Part first_, second_;
    int size_ = 0;
};

struct Change {
    int column, row;
    Shown upper, lower;
};

class Writer {
public:
    Writer(const CellGrid& grid, ColourDepth depth, std::string& out)
        : columns_(grid.columns), left_(grid.left), top_(grid.top), depth_(depth), out_(out) {}

    // The bytes that writing `c` next would take, but for its glyph's.
    int cost(const Change& c) {
        const Glyph g = choose(c.upper, c.lower);
        return moveTo(c.column, c.row).size() + colourSize(g.foreground, false) + colourSize(g.background, true);
    }

    void cell(const Change& c) {
        if (!here(c.column, c.row)) moveTo(c.column, c.row).append(out_);
        const Glyph g = choose(c.upper, c.lower);
        setColours(g.foreground, g.background);
        out_ += g.bytes;
        cursor_ = {top_ + c.row + 1, left_ + c.column + 1};
        // After the last column the next character's place is the terminal's affair.
        known_ = c.column + 1 < columns_;
        if (known_) ++cursor_.column;
    }

    Shown foreground() const { return foreground_; }
    Shown background() const { return background_; }
    // Where the next glyph goes, in the grid's cells; row -1: not known.
    int cursorRow() const { return known_ ? cursor_.row - top_ - 1 : -1; }
    int cursorColumn() const { return cursor_.column - left_ - 1; }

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

    bool here(int column, int row) const {
        return known_ && cursor_.row == top_ + row + 1 && cursor_.column == left_ + column + 1;
    }
    Move moveTo(int column, int row) const {
        const Place to{top_ + row + 1, left_ + column + 1};
        if (!known_) return Move::To(to);
        return Move::Between(cursor_, to);
    }

    // Of the colour's part in a rendition, with its separator: 0 when it is set already.
    int colourSize(Shown c, bool background) {
        if (c == kNone || c == (background ? background_ : foreground_)) return 0;
        for (const auto& [colour, size] : sizes_)
            if (colour == c) return size + 3;  // as if alone: CSI ... m
        std::string s;
        AppendSgrColour(s, depth_, c, false);
        sizes_.push_back({c, static_cast<int>(s.size())});
        return static_cast<int>(s.size()) + 3;
    }

    void setColours(Shown foreground, Shown background) {
        const bool fg = foreground != kNone && foreground != foreground_;
        const bool bg = background != kNone && background != background_;
        if (!fg && !bg) return;
        out_ += "\x1b[";
        if (fg) AppendSgrColour(out_, depth_, foreground, false);  // Monochrome, not for pictures: as the 16
        if (fg && bg) out_ += ';';
        if (bg) AppendSgrColour(out_, depth_, background, true);
        out_ += 'm';
        if (fg) foreground_ = foreground;
        if (bg) background_ = background;
    }

    int columns_, left_, top_;
    ColourDepth depth_;
    std::string& out_;
    Place cursor_{};
    bool known_ = false;
    Shown foreground_ = kNone, background_ = kNone;
    std::vector<std::pair<Shown, int>> sizes_;
};

std::uint64_t PairKey(Shown a, Shown b) {
    return a < b ? std::uint64_t{a} << 32 | b : std::uint64_t{b} << 32 | a;
}

// The changes in an order that costs few bytes. The cells whose colours are set (either way
// up, and those of one colour that is the background) go in the grid's order; when none are
// left, the next is the cheapest, by cursor move and colours, of the next few changed cells
// after the cursor and the first of each pair of colours that keeps one of those set.
class Order {
public:
    Order(const std::vector<Change>& changes, int columns)
        : changes_(changes), columns_(columns), next_(changes.size() + 1), inGroup_(changes.size(), -1) {
        std::iota(next_.begin(), next_.end(), 0);
        for (int i = 0; i < static_cast<int>(changes.size()); ++i) {
            Group& g = groups_[groupOf(PairKey(changes[i].upper, changes[i].lower), true)];
            (g.last < 0 ? g.next : inGroup_[g.last]) = i;
            g.last = i;
        }
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            const Shown a = static_cast<Shown>(groups_[g].key >> 32), b = static_cast<Shown>(groups_[g].key);
            byColour_.push_back({a, static_cast<int>(g)});
            if (b != a) byColour_.push_back({b, static_cast<int>(g)});
        }
        std::sort(byColour_.begin(), byColour_.end());
    }

    void write(Writer& writer) {
        for (std::size_t left = changes_.size(); left > 0; --left) {
            int i = -1;
            if (writer.background() != kNone) {
                const int pair = writer.foreground() != kNone ? firstOf(PairKey(writer.foreground(), writer.background())) : -1;
                const int one = firstOf(PairKey(writer.background(), writer.background()));
                i = pair < 0 ? one : one < 0 ? pair : std::min(pair, one);
            }
            if (i < 0) i = cheapest(writer);
            writer.cell(changes_[i]);
            next_[i] = i + 1;
        }
    }

private:
    static constexpr int kAhead = 4;

    struct Group {
        std::uint64_t key;
        int next = -1, last = -1;  // the first not yet written (or before it) and the last, in the grid's order
    };

    int cheapest(Writer& writer) {
        int best = -1, bestCost = 0;
        auto consider = [&](int i) {
            if (i < 0) return;
            const int c = writer.cost(changes_[i]);
            if (best < 0 || c < bestCost || (c == bestCost && i < best)) best = i, bestCost = c;
        };
        int at = 0;
        if (writer.cursorRow() >= 0) {
            const int place = writer.cursorRow() * columns_ + writer.cursorColumn();
            at = static_cast<int>(std::lower_bound(changes_.begin(), changes_.end(), place, [&](const Change& c, int p) {
                                      return c.row * columns_ + c.column < p;
                                  }) - changes_.begin());
        }
        const int n = static_cast<int>(changes_.size());
        for (int k = 0, i = find(at); k < kAhead && i < n; ++k, i = find(i + 1)) consider(i);
        for (const Shown colour : {writer.foreground(), writer.background()}) {
            if (colour == kNone) continue;
            auto g = std::lower_bound(byColour_.begin(), byColour_.end(), std::pair{colour, 0});
            for (; g != byColour_.end() && g->first == colour; ++g) consider(firstOf(groups_[g->second]));
        }
        if (best < 0) consider(find(0));
        return best;
    }

    bool written(int i) const { return next_[i] != i; }
    int find(int i) {
        while (next_[i] != i) i = next_[i] = next_[next_[i]];
        return i;
    }
    int firstOf(Group& g) {
        while (g.next >= 0 && written(g.next)) g.next = inGroup_[g.next];
        return g.next;
    }
    int firstOf(std::uint64_t key) {
        const int g = groupOf(key, false);
        return g < 0 ? -1 : firstOf(groups_[g]);
    }
    // Open addressing over the groups' keys; `add`: a new group for a key not seen.
    int groupOf(std::uint64_t key, bool add) {
        if (add && 2 * (groups_.size() + 1) > slots_.size()) {
            slots_.assign(std::max<std::size_t>(64, 4 * slots_.size()), -1);
            for (std::size_t g = 0; g < groups_.size(); ++g) slots_[slot(groups_[g].key)] = static_cast<int>(g);
        }
        if (slots_.empty()) return -1;
        int& at = slots_[slot(key)];
        if (at < 0 && add) {
            at = static_cast<int>(groups_.size());
            groups_.push_back({key});
        }
        return at;
    }
    std::size_t slot(std::uint64_t key) const {
        for (std::size_t s = (key * 0x9E3779B97F4A7C15) >> 40 & (slots_.size() - 1);; s = (s + 1) & (slots_.size() - 1))
            if (slots_[s] < 0 || groups_[slots_[s]].key == key) return s;
    }

    const std::vector<Change>& changes_;
    int columns_;
    std::vector<int> next_;     // the first not written at or after each
    std::vector<int> inGroup_;  // the next of the same group
    std::vector<Group> groups_;
    std::vector<int> slots_;
    std::vector<std::pair<Shown, int>> byColour_;  // each colour with the groups that have it
};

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
    Order(changes, now.columns).write(writer);
    return out;
}

std::string EraseToBlack(ColourDepth depth) {
    std::string out = "\x1b[0;";
    AppendSgrColour(out, depth, Quantise(depth)(0x000000), true);
    return out + "m\x1b[2J\x1b[0m";
}

}  // namespace tavik::platform
