/*
 * Scales a picture of palette indices to a grid of width by height indices. Spans cuts both axes
 * into ranges, and a column range with a row range makes the block of pixels behind one cell.
 * BlockVote gives the cell the block's most frequent colour other than that of index 0; when
 * neither axis shrinks, the block's one pixel is taken directly. ResamplePicture fills the whole
 * grid, and ResampleChanged then redoes only cells whose blocks reach changed tiles, so it relies
 * on `out` still holding the earlier result at the same size.
 */
#include "platform/linux/terminal/picture/picture_blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tavik::platform {

using namespace machine;
namespace {

// Half-open: `end` is one past the last pixel.
struct Span {
    int begin, end;
};

// Cuts `from` pixels into `to` ranges without gaps: 10 into 4 gives 0-2, 2-5, 5-7 and 7-10. When
// enlarging, the division can give an empty range, which is widened to one pixel, so neighbours
// repeat it: 2 into 4 gives 0-1, 0-1, 1-2, 1-2. `to` must not be negative.
std::vector<Span> Spans(int from, int to) {
    std::vector<Span> spans(to);
    for (int i = 0; i < to; ++i) {
        const int begin = static_cast<int>(static_cast<long>(i) * from / to);
        const int end = static_cast<int>(static_cast<long>(i + 1) * from / to);
        spans[i] = {begin, std::max(end, begin + 1)};
    }
    return spans;
}

// Multiplying kOnes by a byte value repeats it in all eight bytes of a word; kHigh picks the top
// bit of each byte.
constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;

// A block of 16 pixels at most, row after row, padded with its first pixel.
struct SmallBlock {
    std::uint64_t words[2];
    int padding;

    static bool Fits(Span xs, Span ys) { return (xs.end - xs.begin) * (ys.end - ys.begin) <= 16; }
    SmallBlock(const std::uint8_t* pixels, int pitch, Span xs, Span ys) {
        // Gives the same bytes in the same order as the general loop below, with fixed-size
        // copies.
        if (xs.end - xs.begin == 4 && ys.end - ys.begin == 4) {  // the usual, at 160x60 cells
            const std::uint8_t* row = pixels + ys.begin * pitch + xs.begin;
            std::uint32_t rows[4];
            for (int y = 0; y < 4; ++y) std::memcpy(&rows[y], row + y * pitch, 4);
            std::memcpy(words, rows, sizeof words);
            padding = 0;
            return;
        }
        std::uint8_t bytes[16];
        int n = 0;
        const std::uint8_t* row = pixels + ys.begin * pitch + xs.begin;
        for (int y = ys.begin; y < ys.end; ++y, row += pitch)
            for (int x = 0; x < xs.end - xs.begin; ++x) bytes[n++] = row[x];
        padding = 16 - n;
        // Padding with the first pixel keeps a block of one colour uniform over all 16 bytes, and
        // tells the vote which colour's count to correct.
        std::fill(bytes + n, bytes + 16, bytes[0]);
        std::memcpy(words, bytes, sizeof words);
    }
    // Writes the pixels back without the padding; the spans must have the shape the block was read
    // with.
    void store(std::uint8_t* pixels, int pitch, Span xs, Span ys) const {
        if (xs.end - xs.begin == 4 && ys.end - ys.begin == 4) {
            std::uint8_t* row = pixels + ys.begin * pitch + xs.begin;
            std::uint32_t rows[4];
            std::memcpy(rows, words, sizeof words);
            for (int y = 0; y < 4; ++y) std::memcpy(row + y * pitch, &rows[y], 4);
            return;
        }
        std::uint8_t bytes[16];
        std::memcpy(bytes, words, sizeof words);
        int n = 0;
        std::uint8_t* row = pixels + ys.begin * pitch + xs.begin;
        for (int y = ys.begin; y < ys.end; ++y, row += pitch)
            for (int x = 0; x < xs.end - xs.begin; ++x) row[x] = bytes[n++];
    }
    // The padding needs no comparison between blocks of the same shape, as it follows from the
    // first pixel.
    bool operator==(const SmallBlock& o) const { return words[0] == o.words[0] && words[1] == o.words[1]; }
};

// Counts colours over blocks; only the entries a block touched are cleared after it.
class BlockVote {
public:
    // `same` is kept by reference and must outlive the vote.
    BlockVote(const SameColour& same, std::uint8_t background) : same_(same), background_(background) {
        for (int i = 0; i < 16; ++i) sameUnder16_ = sameUnder16_ && same[i] == i;
    }

    // The background wins only if the block holds nothing else, and a tie goes to the lowest
    // index: 10 background pixels, 3 of colour 7 and 3 of colour 4 give 4.
    std::uint8_t colourOf(const Frame& picture, Span xs, Span ys) {
        const std::uint8_t* row = picture.pixels.data() + ys.begin * picture.width;
        const std::uint8_t first = row[xs.begin];
        if (Uniform(row, picture.width, xs, ys, first)) return same_[first];
        for (int y = ys.begin; y < ys.end; ++y, row += picture.width)
            for (int x = xs.begin; x < xs.end; ++x) {
                const std::uint8_t c = same_[row[x]];
                // A colour is listed when its count leaves zero, so it is listed once however
                // often it occurs.
                if (count_[c]++ == 0) touched_.push_back(c);
            }
        std::uint8_t best = background_;
        std::uint32_t most = 0;
        for (const std::uint8_t c : touched_) {
            if (c != background_ && (count_[c] > most || (count_[c] == most && c < best))) {
                best = c;
                most = count_[c];
            }
            // The table must be all zero again before the next block.
            count_[c] = 0;
        }
        touched_.clear();
        return best;
    }

    // The same vote for a small block, counted eight pixels at a time.
    std::uint8_t colourOf(const SmallBlock& block) const {
        std::uint64_t words[2] = {block.words[0], block.words[1]};
        // A byte of 16 or more has a bit in its upper half. Without such bytes, and with the first
        // 16 entries mapping to themselves, the look-up would change nothing.
        if (!sameUnder16_ || ((words[0] | words[1]) & 0xF0F0F0F0F0F0F0F0) != 0) {
            std::uint8_t bytes[16];
            std::memcpy(bytes, words, sizeof bytes);
            for (std::uint8_t& b : bytes) b = same_[b];
            std::memcpy(words, bytes, sizeof words);
        }
        // The lowest byte is the first pixel on a little-endian machine; the padding correction
        // below depends on that.
        const std::uint8_t first = static_cast<std::uint8_t>(words[0]);
        if (words[0] == words[1] && words[0] == kOnes * first) return first;
        std::uint64_t counted[2] = {0, 0};  // the high bit of each byte counted
        std::uint8_t best = background_;
        int most = 0;
        // Each round counts one colour in both words and marks its bytes, then moves to the first
        // byte not yet marked. That byte matches itself, so there are at most 16 rounds.
        for (std::uint8_t c = first;;) {
            // The padding counts as the first colour and is taken off again: in a 3x3 block, 7
            // bytes are padding, so 9 matches mean 2 real pixels.
            int count = -(c == first ? block.padding : 0);
            for (int w = 0; w < 2; ++w) {
                const std::uint64_t equal = EqualBytes(words[w], c);
                // The shift leaves 1 in each matching byte, and the multiplication sums them into
                // the top byte; the sum is at most 8, so it cannot overflow.
                count += static_cast<int>((equal >> 7) * kOnes >> 56);
                counted[w] |= equal;
            }
            if (c != background_ && (count > most || (count == most && c < best))) {
                best = c;
                most = count;
            }
            const int w = counted[0] != kHigh ? 0 : counted[1] != kHigh ? 1 : 2;
            if (w == 2) return best;
            // The lowest unmarked high bit is at 8 * byte + 7, so taking off 7 gives the shift.
            // With bytes 0 and 1 marked, the bit is 23 and the shift 16, which brings down byte 2.
            c = static_cast<std::uint8_t>(words[w] >> (std::countr_zero(~counted[w] & kHigh) - 7));
        }
    }

private:
    // The high bit of each byte of `word` that is `c`.
    static std::uint64_t EqualBytes(std::uint64_t word, std::uint8_t c) {
        // Bytes equal to `c` become zero. Adding 0x7F to the low seven bits sets the high bit if
        // any was set and never carries into the next byte; OR with x covers 0x80 itself. So only
        // a zero byte has its high bit clear before the inversion.
        const std::uint64_t x = word ^ (kOnes * c);
        return ~(((x & ~kHigh) + ~kHigh) | x) & kHigh;
    }

    static bool Uniform(const std::uint8_t* row, int pitch, Span xs, Span ys, std::uint8_t c) {
        for (int y = ys.begin; y < ys.end; ++y, row += pitch)
            for (int x = xs.begin; x < xs.end; ++x)
                if (row[x] != c) return false;
        return true;
    }

    const SameColour& same_;
    std::uint8_t background_;
    bool sameUnder16_ = true;  // the 16 colours' entries are each their own (their pixels need no look-up)
    std::array<std::uint32_t, 256> count_{};
    std::vector<std::uint8_t> touched_;
};

// Whether the block's pixels differ from `kept`'s (the picture's size), which then takes them.
bool KeepBlock(const Frame& picture, std::uint8_t* kept, Span xs, Span ys) {
    const std::size_t width = static_cast<std::size_t>(xs.end - xs.begin);
    bool differs = false;
    // Goes on after the first difference, since every changed row has to reach `kept`.
    for (int y = ys.begin; y < ys.end; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * picture.width + xs.begin;
        if (std::memcmp(kept + at, picture.pixels.data() + at, width) == 0) continue;
        std::memcpy(kept + at, picture.pixels.data() + at, width);
        differs = true;
    }
    return differs;
}

}  // namespace

// Maps each index to the lowest one of the same colour, so that duplicates are counted together:
// if 3 and 40 are equal, both give 3.
SameColour SameColourIndices(const std::array<Rgb6, 256>& palette) {
    // Sorted by colour, then index: the first of each run of one colour is its lowest index.
    std::array<std::uint32_t, 256> keyed;
    for (int i = 0; i < 256; ++i) {
        const Rgb6 c = palette[i];
        // Six bits a channel above eight bits of index, so `>> 8` leaves the colour alone.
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

// `out` is not resized and must have width * height entries; cells that are passed over keep their
// value. `sampled`, if given, must hold the pixels that `out` was last made from.
void ResampleChanged(const Frame& picture, const Damage& changed, int width, int height,
                     std::vector<std::uint8_t>& out, std::vector<std::uint8_t>* sampled) {
    if (width <= 0 || height <= 0 || changed.empty()) return;
    const SameColour same = SameColourIndices(picture.palette);
    const std::vector<Span> xs = Spans(picture.width, width), ys = Spans(picture.height, height);
    // The columns of tiles each output column's block reaches.
    std::vector<Span> reaches(width);
    // The last pixel, `end - 1`, decides the last tile, so a block that ends on a tile's edge does
    // not reach the next one.
    for (int x = 0; x < width; ++x) reaches[x] = {xs[x].begin / Damage::kTileWidth, (xs[x].end - 1) / Damage::kTileWidth + 1};
    const bool enlarged = width >= picture.width && height >= picture.height;
    // Reduced both ways, the blocks share no pixel: one whose pixels are those sampled last time
    // keeps its colour, and one that is voted on again is kept as it is now.
    const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
    if (sampled && sampled->size() != pixels) sampled = nullptr;
    // Enlarged on one axis, neighbouring blocks read the same pixels, and storing the first would
    // make the second look unchanged.
    std::uint8_t* kept = sampled && width <= picture.width && height <= picture.height ? sampled->data() : nullptr;
    BlockVote vote(same, same[0]);
    for (int y = 0; y < height; ++y) {
        TileRow tiles;
        const int top = std::max(ys[y].begin / Damage::kTileHeight, changed.top());
        const int bottom = std::min((ys[y].end - 1) / Damage::kTileHeight + 1, changed.bottom());
        // The tile rows are merged, so a column counts as changed if any tile row this output row
        // reaches has it.
        for (int r = top; r < bottom; ++r) tiles |= changed.row(r);
        if (tiles.empty()) continue;
        std::uint8_t* at = out.data() + static_cast<std::size_t>(y) * width;
        const std::uint8_t* row = picture.pixels.data() + ys[y].begin * picture.width;
        for (int x = 0; x < width; ++x) {
            if (!tiles.any(reaches[x].begin, reaches[x].end)) continue;
            if (enlarged) {
                at[x] = same[row[xs[x].begin]];
            } else if (SmallBlock::Fits(xs[x], ys[y])) {
                const SmallBlock block(picture.pixels.data(), picture.width, xs[x], ys[y]);
                if (kept) {
                    // Compares the picture's own indices, before `same` is applied.
                    if (SmallBlock(kept, picture.width, xs[x], ys[y]) == block) continue;
                    block.store(kept, picture.width, xs[x], ys[y]);
                }
                at[x] = vote.colourOf(block);
            } else if (!kept || KeepBlock(picture, kept, xs[x], ys[y])) {
                at[x] = vote.colourOf(picture, xs[x], ys[y]);
            }
        }
    }
}

// Sizes `out` itself; a width or height of zero leaves it empty.
void ResamplePicture(const Frame& picture, int width, int height, std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(width) * height);
    if (width <= 0 || height <= 0) return;
    const SameColour same = SameColourIndices(picture.palette);
    const std::vector<Span> xs = Spans(picture.width, width), ys = Spans(picture.height, height);
    std::uint8_t* at = out.data();
    if (width >= picture.width && height >= picture.height) {
        // Enlarged, every block is one pixel; rows that repeat a picture row are copies.
        for (int y = 0; y < height; ++y, at += width) {
            // Enlarging 2 rows to 4 makes rows 1 and 3 copies of the ones above them.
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
        for (const Span x : xs)
            *at++ = SmallBlock::Fits(x, y) ? vote.colourOf(SmallBlock(picture.pixels.data(), picture.width, x, y))
                                           : vote.colourOf(picture, x, y);
}

}  // namespace tavik::platform
