// The part of a picture that changed: tiles of kTileWidth x kTileHeight pixels, one bit each, a
// row of bits per row of tiles. Marked by whoever writes the pixels, as they write them; a palette
// change or a mode switch marks every tile. Read through forEachRun: the damaged runs of tiles,
// in pixels, cut to the picture.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace tavik::machine {

inline constexpr int kDamageTileWidth = 10, kDamageTileHeight = 8;

// One row of tiles: a bit per column of tiles, column c in bit c % 64 of word c / 64.
class TileRow {
public:
    static constexpr int kWords = (640 / kDamageTileWidth + 63) / 64;
    static constexpr int kBits = 64 * kWords;

    bool empty() const {
        return std::all_of(words_.begin(), words_.end(), [](std::uint64_t w) { return w == 0; });
    }
    bool test(int c) const { return (words_[c >> 6] >> (c & 63)) & 1; }
    int count() const {
        int n = 0;
        for (const std::uint64_t w : words_) n += std::popcount(w);
        return n;
    }
    // Columns [first, end).
    void set(int first, int end) {
        for (int w = 0; w < kWords; ++w) words_[w] |= Span(first - 64 * w, end - 64 * w);
    }
    bool any(int first, int end) const {
        std::uint64_t hit = 0;
        for (int w = 0; w < kWords; ++w) hit |= words_[w] & Span(first - 64 * w, end - 64 * w);
        return hit != 0;
    }
    // The first `end` columns.
    static TileRow First(int end) {
        TileRow r;
        r.set(0, end);
        return r;
    }
    static TileRow Full() { return First(kBits); }
    TileRow& operator|=(const TileRow& o) {
        for (int w = 0; w < kWords; ++w) words_[w] |= o.words_[w];
        return *this;
    }
    friend TileRow operator&(TileRow a, const TileRow& b) {
        for (int w = 0; w < kWords; ++w) a.words_[w] &= b.words_[w];
        return a;
    }
    friend bool operator==(const TileRow&, const TileRow&) = default;

    // Each run of set columns, left to right, as run(first, end).
    template <typename Run>
    void forEachRun(Run&& run) const {
        int first = -1;  // the open run's first column
        for (int w = 0; w < kWords; ++w) {
            const std::uint64_t bits = words_[w];
            // Looking for the next one while no run is open, for the next zero while one is.
            for (int at = 0;;) {
                const std::uint64_t look = (first < 0 ? bits : ~bits) & (~std::uint64_t{0} << at);
                if (look == 0) break;
                at = std::countr_zero(look);
                if (first < 0) {
                    first = 64 * w + at;
                } else {
                    run(first, 64 * w + at);
                    first = -1;
                }
            }
        }
        if (first >= 0) run(first, kBits);
    }

private:
    // Bits [first, end) of one word, cut to it.
    static std::uint64_t Span(int first, int end) {
        first = std::max(first, 0), end = std::min(end, 64);
        if (first >= end) return 0;
        return (~std::uint64_t{0} >> (64 - (end - first))) << first;
    }

    std::array<std::uint64_t, kWords> words_{};
};

// A run of damaged tiles in pixels, cut to the picture.
struct DamagedRun {
    int x, y, width, height;
};

class Damage {
public:
    static constexpr int kTileWidth = kDamageTileWidth, kTileHeight = kDamageTileHeight;
    // The largest picture, 640x480.
    static constexpr int kColumns = 640 / kTileWidth, kRows = 480 / kTileHeight;
    static_assert(kColumns * kTileWidth == 640 && kRows * kTileHeight == 480 && kColumns <= TileRow::kBits);

    bool empty() const { return top_ >= bottom_; }
    // Every tile of the largest picture.
    bool all() const {
        const TileRow full = TileRow::First(kColumns);
        return top_ == 0 && bottom_ == kRows &&
               std::all_of(rows_.begin(), rows_.end(), [&](const TileRow& r) { return r == full; });
    }
    void clear() {
        std::fill(rows_.begin() + top_, rows_.begin() + std::max(top_, bottom_), TileRow{});
        top_ = kRows;
        bottom_ = 0;
    }
    void markAll() {
        rows_.fill(TileRow::First(kColumns));
        top_ = 0;
        bottom_ = kRows;
    }
    // The pixels [x0, x1] x [y0, y1], ends included, within the largest picture.
    void mark(int x0, int y0, int x1, int y1) {
        TileRow bits;
        bits.set(x0 / kTileWidth, x1 / kTileWidth + 1);
        const int top = y0 / kTileHeight, bottom = y1 / kTileHeight + 1;
        for (int r = top; r < bottom; ++r) rows_[r] |= bits;
        grow(top, bottom);
    }
    void markPoint(int x, int y) { mark(x, y, x, y); }
    void merge(const Damage& other) {
        for (int r = other.top_; r < other.bottom_; ++r) rows_[r] |= other.rows_[r];
        grow(other.top_, other.bottom_);
    }

    // Row `row` of tiles.
    const TileRow& row(int row) const { return rows_[row]; }
    // The rows of tiles [top, bottom) hold every marked tile.
    int top() const { return top_; }
    int bottom() const { return bottom_; }
    int tiles() const {
        int n = 0;
        for (int r = top_; r < bottom_; ++r) n += rows_[r].count();
        return n;
    }
    bool covers(int x, int y) const { return rows_[y / kTileHeight].test(x / kTileWidth); }
    // Whether a tile of pixel rows [y0, y1) and columns [x0, x1) is marked.
    bool touches(int x0, int y0, int x1, int y1) const {
        if (x0 >= x1 || y0 >= y1) return false;
        const int top = std::max(y0 / kTileHeight, top_), bottom = std::min((y1 - 1) / kTileHeight + 1, bottom_);
        for (int r = top; r < bottom; ++r)
            if (rows_[r].any(x0 / kTileWidth, (x1 - 1) / kTileWidth + 1)) return true;
        return false;
    }

    // Each run of marked tiles within a picture of `width` x `height`, row of tiles by row of
    // tiles, left to right: run(const DamagedRun&), in pixels, cut to the picture.
    template <typename Run>
    void forEachRun(int width, int height, Run&& run) const {
        const int bottom = std::min(bottom_, (height + kTileHeight - 1) / kTileHeight);
        for (int r = top_; r < bottom; ++r) {
            const int y = r * kTileHeight, h = std::min(height, y + kTileHeight) - y;
            rows_[r].forEachRun([&](int first, int end) {
                const int x = first * kTileWidth, right = std::min(width, end * kTileWidth);
                if (x < right) run(DamagedRun{x, y, right - x, h});
            });
        }
    }

    friend bool operator==(const Damage& a, const Damage& b) { return a.rows_ == b.rows_; }

private:
    void grow(int top, int bottom) {
        if (top >= bottom) return;
        top_ = std::min(top_, top);
        bottom_ = std::max(bottom_, bottom);
    }

    std::array<TileRow, kRows> rows_{};
    int top_ = kRows, bottom_ = 0;
};

}  // namespace tavik::machine
