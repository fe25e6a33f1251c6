#include "platform/linux/terminal/picture/picture_blocks.h"

#include <algorithm>

namespace tavik::platform {

using namespace machine;
namespace {

struct Span {
    int begin, end;
};

std::vector<Span> Spans(int from, int to) {
    std::vector<Span> spans(to);
    for (int i = 0; i < to; ++i) {
        const int begin = static_cast<int>(static_cast<long>(i) * from / to);
        const int end = static_cast<int>(static_cast<long>(i + 1) * from / to);
        spans[i] = {begin, std::max(end, begin + 1)};
    }
    return spans;
}

// Counts colours over blocks; only the entries a block touched are cleared after it.
class BlockVote {
public:
    BlockVote(const SameColour& same, std::uint8_t background) : same_(same), background_(background) {}

    std::uint8_t colourOf(const Frame& picture, Span xs, Span ys) {
        const std::uint8_t* row = picture.pixels.data() + ys.begin * picture.width;
        const std::uint8_t first = row[xs.begin];
        if (Uniform(row, picture.width, xs, ys, first)) return same_[first];
        for (int y = ys.begin; y < ys.end; ++y, row += picture.width)
            for (int x = xs.begin; x < xs.end; ++x) {
                const std::uint8_t c = same_[row[x]];
                if (count_[c]++ == 0) touched_.push_back(c);
            }
        std::uint8_t best = background_;
        std::uint32_t most = 0;
        for (const std::uint8_t c : touched_) {
            if (c != background_ && (count_[c] > most || (count_[c] == most && c < best))) {
                best = c;
                most = count_[c];
            }
            count_[c] = 0;
        }
        touched_.clear();
        return best;
    }

private:
    static bool Uniform(const std::uint8_t* row, int pitch, Span xs, Span ys, std::uint8_t c) {
        for (int y = ys.begin; y < ys.end; ++y, row += pitch)
            for (int x = xs.begin; x < xs.end; ++x)
                if (row[x] != c) return false;
        return true;
    }

    const SameColour& same_;
    std::uint8_t background_;
    std::array<std::uint32_t, 256> count_{};
    std::vector<std::uint8_t> touched_;
};

}  // namespace

SameColour SameColourIndices(const std::array<Rgb6, 256>& palette) {
    // Sorted by colour, then index: the first of each run of one colour is its lowest index.
    std::array<std::uint32_t, 256> keyed;
    for (int i = 0; i < 256; ++i) {
        const Rgb6 c = palette[i];
        keyed[i] = static_cast<std::uint32_t>(c.r << 20 | c.g << 14 | c.b << 8 | i);
    }
    std::sort(keyed.begin(), keyed.end());
    SameColour same{};
    std::uint8_t lowest = 0;
    for (int k = 0; k < 256; ++k) {
        if (k == 0 || (keyed[k] >> 8) != (keyed[k - 1] >> 8)) lowest = keyed[k] & 0xFF;
        same[keyed[k] & 0xFF] = lowest;
    }
    return same;
}

void ResampleChanged(const Frame& picture, const Damage& changed, int width, int height,
                     std::vector<std::uint8_t>& out) {
    if (width <= 0 || height <= 0 || changed.empty()) return;
    const SameColour same = SameColourIndices(picture.palette);
    const std::vector<Span> xs = Spans(picture.width, width), ys = Spans(picture.height, height);
    // The columns of tiles each output column's block reaches.
    std::vector<Span> reaches(width);
    for (int x = 0; x < width; ++x) reaches[x] = {xs[x].begin / Damage::kTileWidth, (xs[x].end - 1) / Damage::kTileWidth + 1};
    const bool enlarged = width >= picture.width && height >= picture.height;
    BlockVote vote(same, same[0]);
    for (int y = 0; y < height; ++y) {
        TileRow tiles;
        const int top = std::max(ys[y].begin / Damage::kTileHeight, changed.top());
        const int bottom = std::min((ys[y].end - 1) / Damage::kTileHeight + 1, changed.bottom());
        for (int r = top; r < bottom; ++r) tiles |= changed.row(r);
        if (tiles.empty()) continue;
        std::uint8_t* at = out.data() + static_cast<std::size_t>(y) * width;
        const std::uint8_t* row = picture.pixels.data() + ys[y].begin * picture.width;
        for (int x = 0; x < width; ++x) {
            if (!tiles.any(reaches[x].begin, reaches[x].end)) continue;
            at[x] = enlarged ? same[row[xs[x].begin]] : vote.colourOf(picture, xs[x], ys[y]);
        }
    }
}

void ResamplePicture(const Frame& picture, int width, int height, std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(width) * height);
    if (width <= 0 || height <= 0) return;
    const SameColour same = SameColourIndices(picture.palette);
    const std::vector<Span> xs = Spans(picture.width, width), ys = Spans(picture.height, height);
    std::uint8_t* at = out.data();
    if (width >= picture.width && height >= picture.height) {
        // Enlarged, every block is one pixel; rows that repeat a picture row are copies.
        for (int y = 0; y < height; ++y, at += width) {
            if (y > 0 && ys[y].begin == ys[y - 1].begin) {
                std::copy_n(at - width, width, at);
                continue;
            }
            const std::uint8_t* row = picture.pixels.data() + ys[y].begin * picture.width;
            for (int x = 0; x < width; ++x) at[x] = same[row[xs[x].begin]];
        }
        return;
    }
    BlockVote vote(same, same[0]);
    for (const Span y : ys)
        for (const Span x : xs) *at++ = vote.colourOf(picture, x, y);
}

}  // namespace tavik::platform
