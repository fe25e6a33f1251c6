// Just enough of a terminal for the cell writer's bytes: the cursor placed (CUP) or moved
// (CUU/CUD/CUF/CUB, CNL/CPL, CHA/VPA, backspace), colours, a space and the two half blocks (a
// full block is refused), pending wrap at the last column, where only a placing move may
// follow. Colours are kept as sent ("2;r;g;b", "5;n", "31").
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/terminal/picture/terminal_palette.h"
#include "platform/linux/terminal/terminal_colours.h"

namespace tavik::testing {

using platform::ColourDepth;

// A colour as CellTerminal keeps it once sent at `depth`.
inline std::string AsSent(machine::Rgb24 c, ColourDepth depth) {
    // The colour is 0xRRGGBB with nothing above the low 24 bits, since the red part is not masked:
    // 0xAA0000 gives "2;170;0;0". The text must match what colours() builds from the parameters,
    // as cells are compared as strings.
    if (depth == ColourDepth::TrueColour)
        return "2;" + std::to_string(c >> 16) + ";" + std::to_string(c >> 8 & 0xFF) + ";" + std::to_string(c & 0xFF);
    if (depth == ColourDepth::Ansi256) return "5;" + std::to_string(platform::Nearest256(c));
    const int k = platform::Nearest16(c);
    // 0 to 7 become 30 to 37 and 8 to 15 become 90 to 97. This is the foreground form, which
    // colours() also gives to backgrounds.
    return std::to_string(k < 8 ? 30 + k : 82 + k);
}

inline const std::string kUpperHalf = "\xe2\x96\x80", kLowerHalf = "\xe2\x96\x84";

class CellTerminal {
public:
    // Cells start as empty strings, which AsSent never returns, so a cell that was never drawn
    // cannot pass for a black one.
    CellTerminal(int columns, int rows) : columns_(columns), rows_(rows), cells_(columns * rows) {}

    struct Cell {
        std::string upper, lower;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    // Cursor and colours carry over from one call to the next, but each sequence must be whole
    // within its call. A failed ASSERT inside control() or put() leaves only that function, so the
    // loop goes on to the next bytes.
    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b') {
                ASSERT_EQ(bytes[i + 1], '[');
                const std::size_t end = bytes.find_first_not_of("0123456789;", i + 2);
                ASSERT_NE(end, std::string::npos);
                control(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
            } else if (bytes[i] == '\b') {
                ASSERT_FALSE(pendingWrap_) << "a backspace from the pending wrap";
                column_ = std::max(0, column_ - 1);
                i += 1;
            } else if (bytes[i] == ' ') {
                // A space shows only the background, so both halves take it whatever the
                // foreground is.
                put({background_, background_});
                i += 1;
            } else {
                const std::string g = bytes.substr(i, 3);
                ASSERT_TRUE(g == kUpperHalf || g == kLowerHalf) << "byte " << i << " of " << bytes.size();
                // The block's own half has the foreground and the other half the background: after
                // "31;44" an upper block stores {"31", "34"}.
                put(g == kUpperHalf ? Cell{foreground_, background_} : Cell{background_, foreground_});
                i += 3;
            }
        }
    }

    const Cell& at(int column, int row) const { return cells_[row * columns_ + column]; }
    // Counts every character drawn, also a second one on the same cell. The caller sets it back to
    // 0 between frames.
    int written = 0;

private:
    void control(const std::string& params, char final) {
        std::vector<int> p;  // an empty parameter is 0, which the moves take as 1
        // Running up to at == size() keeps an empty last parameter: "5;" gives {5, 0}.
        for (std::size_t at = 0; !params.empty() && at <= params.size();) {
            const std::size_t semi = std::min(params.find(';', at), params.size());
            p.push_back(semi > at ? std::stoi(params.substr(at, semi - at)) : 0);
            at = semi + 1;
        }
        auto count = [&](std::size_t k) { return k < p.size() && p[k] > 0 ? p[k] : 1; };
        const bool relative = final == 'A' || final == 'B' || final == 'C' || final == 'D' || final == 'E' || final == 'F';
        if (relative) {
            ASSERT_FALSE(pendingWrap_) << "a relative move from the pending wrap";
        }
        switch (final) {
            case 'H':
                ASSERT_LE(p.size(), 2u);
                row_ = count(0) - 1, column_ = count(1) - 1;
                break;
            case 'A': row_ -= count(0); break;
            case 'B': row_ += count(0); break;
            case 'C': column_ = std::min(columns_ - 1, column_ + count(0)); break;
            case 'D': column_ = std::max(0, column_ - count(0)); break;
            case 'E': row_ += count(0), column_ = 0; break;
            case 'F': row_ -= count(0), column_ = 0; break;
            case 'G': column_ = count(0) - 1; break;
            case 'd': row_ = count(0) - 1; break;
            case 'm': colours(p); break;
            default: FAIL() << "final byte " << final;
        }
        // Sideways moves stop at the edges, but the row moves and the placing ones are not
        // clamped, so one that leaves the grid fails here.
        ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_) << final;
        pendingWrap_ = false;
    }

    void colours(const std::vector<int>& p) {
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (p[k] == 0) {
                // Back to the empty strings of the start, so a colour must be sent again before a
                // cell can match.
                foreground_.clear(), background_.clear();
                continue;
            }
            std::string* target = nullptr;
            std::string value;
            if (p[k] == 38 || p[k] == 48) {
                target = p[k] == 38 ? &foreground_ : &background_;
                const std::size_t n = p[k + 1] == 2 ? 4 : 2;
                for (std::size_t j = 1; j <= n; ++j) {
                    if (j > 1) value += ';';
                    value += std::to_string(p[k + j]);
                }
                // Steps over the arguments, so that a 0 in "38;2;170;0;0" is not taken for a
                // reset.
                k += n;
            } else {
                // Backgrounds are 40 to 47 and 100 up; less 10 they take the foreground's numbers,
                // 44 as "34" and 100 as "90".
                const bool bg = (p[k] >= 40 && p[k] <= 47) || p[k] >= 100;
                target = bg ? &background_ : &foreground_;
                value = std::to_string(p[k] - (bg ? 10 : 0));
            }
            *target = value;
        }
    }

    void put(const Cell& c) {
        ASSERT_FALSE(pendingWrap_) << "a character after the last column would wrap";
        ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_);
        cells_[row_ * columns_ + column_] = c;
        ++written;
        // In the last column the cursor stays where it is and only the flag records that the
        // column is used up.
        if (column_ + 1 < columns_) ++column_;
        else pendingWrap_ = true;
    }

    int columns_, rows_;
    std::vector<Cell> cells_;
    int row_ = 0, column_ = 0;
    bool pendingWrap_ = false;
    std::string foreground_, background_;
};

}  // namespace tavik::testing
