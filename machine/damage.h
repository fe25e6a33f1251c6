// The part of a picture that changed: tiles of 10x8 pixels, one bit each, a 64-bit word per row
// of tiles (640 pixels are 64 tiles). Marked by whoever writes the pixels, as they write them;
// a palette change or a mode switch marks every tile.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace tavik::machine {

class Damage {
public:
    static constexpr int kTileWidth = 10, kTileHeight = 8;
    // The largest picture, 640x480.
    static constexpr int kColumns = 64, kRows = 60;

    bool empty() const { return top_ >= bottom_; }
    // Every tile of the largest picture.
    bool all() const {
        return top_ == 0 && bottom_ == kRows &&
               std::all_of(rows_.begin(), rows_.end(), [](std::uint64_t r) { return r == ~std::uint64_t{0}; });
    }
    void clear() {
        std::fill(rows_.begin() + top_, rows_.begin() + std::max(top_, bottom_), 0);
        top_ = kRows;
        bottom_ = 0;
    }
    void markAll() {
        rows_.fill(~std::uint64_t{0});
        top_ = 0;
        bottom_ = kRows;
    }
    // The pixels [x0, x1] x [y0, y1], ends included, within the largest picture.
    void mark(int x0, int y0, int x1, int y1) {
        const int first = x0 / kTileWidth, last = x1 / kTileWidth;
        const std::uint64_t bits = (~std::uint64_t{0} >> (63 - (last - first))) << first;
        const int top = y0 / kTileHeight, bottom = y1 / kTileHeight + 1;
        for (int r = top; r < bottom; ++r) rows_[r] |= bits;
        grow(top, bottom);
    }
    void markPoint(int x, int y) {
        const int r = y / kTileHeight;
        rows_[r] |= std::uint64_t{1} << (x / kTileWidth);
        grow(r, r + 1);
    }
    void merge(const Damage& other) {
        for (int r = other.top_; r < other.bottom_; ++r) rows_[r] |= other.rows_[r];
        grow(other.top_, other.bottom_);
    }

    // Row `row` of tiles: bit c is the tile at column c.
    std::uint64_t row(int row) const { return rows_[row]; }
    // The rows of tiles [top, bottom) hold every marked tile.
    int top() const { return top_; }
    int bottom() const { return bottom_; }
    int tiles() const {
        int n = 0;
        for (int r = top_; r < bottom_; ++r) n += std::popcount(rows_[r]);
        return n;
    }
    bool covers(int x, int y) const { return (rows_[y / kTileHeight] >> (x / kTileWidth)) & 1; }

    friend bool operator==(const Damage& a, const Damage& b) { return a.rows_ == b.rows_; }

private:
    void grow(int top, int bottom) {
        if (top >= bottom) return;
        top_ = std::min(top_, top);
        bottom_ = std::max(bottom_, bottom);
    }

    std::array<std::uint64_t, kRows> rows_{};
    int top_ = kRows, bottom_ = 0;
};

}  // namespace tavik::machine
