/*
 * Brings a terminal up to date with the picture by sending sixel images of what changed. update()
 * scales the picture into next_, compares it with shown_ one band of cell height at a time, and
 * joins neighbouring changed bands into a run. Each run becomes a cursor move and an image from
 * encodeBand(), which reads next_; the buffers are swapped only after the last run, so that next_
 * turns into the new shown_.
 */
#include "platform/host/sixel_picture.h"

#include <sixel.h>

#include <algorithm>

#include "platform/host/picture_blocks.h"
#include "platform/palette_convert.h"

namespace tavik::platform {

// libsixel's output context, writing into `bytes`.
struct SixelPicture::Encoder {
    // libsixel keeps the address of `bytes`, so an Encoder has to stay where it was built. A null
    // output marks failure, and update() tests for it.
    Encoder() {
        if (SIXEL_FAILED(sixel_output_new(&output, Write, &bytes, nullptr))) output = nullptr;
    }
    ~Encoder() {
        if (output) sixel_output_unref(output);
    }

    static int Write(char* data, int size, void* to) {
        static_cast<std::string*>(to)->append(data, static_cast<std::size_t>(size));
        return size;
    }

    // `pixels` (width x height) in `colours`, which number at least 2 (libsixel wants that).
    bool encode(std::vector<std::uint8_t>& pixels, int width, int height, const std::vector<Rgb24>& colours) {
        sixel_dither_t* dither = nullptr;
        if (SIXEL_FAILED(sixel_dither_new(&dither, static_cast<int>(colours.size()), nullptr))) return false;
        std::vector<unsigned char> rgb;
        // Each colour is split into red, green and blue bytes: 0x123456 becomes 0x12, 0x34, 0x56.
        for (const Rgb24 c : colours) rgb.insert(rgb.end(), {static_cast<unsigned char>(c >> 16),
                                                              static_cast<unsigned char>(c >> 8),
                                                              static_cast<unsigned char>(c)});
        sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
        sixel_dither_set_palette(dither, rgb.data());
        const bool done = SIXEL_SUCCEEDED(sixel_encode(pixels.data(), width, height, 8, dither, output));
        sixel_dither_unref(dither);
        return done;
    }

    sixel_output_t* output = nullptr;
    std::string bytes;
};

PixelRect SixelArea(TerminalPixels t) {
    PixelRect area = PictureArea(t.columns * t.cellWidth, t.rows * t.cellHeight);
    // Images start on a cell's corner.
    if (t.cellWidth > 0 && t.cellHeight > 0) {
        // Rounding down shifts the area by less than a cell and keeps its size: x = 47 with cells
        // 10 wide becomes 40.
        area.x -= area.x % t.cellWidth;
        area.y -= area.y % t.cellHeight;
    }
    return area;
}

SixelPicture::SixelPicture() : encoder_(std::make_unique<Encoder>()) {}
// Defined here because Encoder is complete only in this file.
SixelPicture::~SixelPicture() = default;

void SixelPicture::forget() { shown_.clear(); }

std::string SixelPicture::update(const VideoMemory& video, TerminalPixels terminal) {
    // The cell sizes are divisors further down, so zero must not get past here.
    if (!encoder_->output || terminal.cellWidth <= 0 || terminal.cellHeight <= 0) return {};
    // Has to be worked out before terminal_ and palette_ are overwritten. A new palette changes
    // the colours but not the indices, so comparing pixels would miss it.
    const bool whole = shown_.empty() || terminal != terminal_ || video.palette != palette_;
    terminal_ = terminal;
    area_ = SixelArea(terminal);
    if (video.palette != palette_) {
        palette_ = video.palette;
        for (int i = 0; i < 256; ++i) colours_[i] = ArgbOf(palette_[i]) & 0xFFFFFF;
    }
    ResamplePicture(video, area_.w, area_.h, next_);
    std::string out;
    const int bandHeight = terminal.cellHeight;
    for (int top = 0; top < area_.h;) {
        // A run of bands that changed, and the columns of cells that changed in it.
        int bottom = top, left = area_.w, right = 0;
        for (; bottom < area_.h; bottom += bandHeight) {
            const int end = std::min(bottom + bandHeight, area_.h);
            int bandLeft = area_.w, bandRight = 0;
            for (int y = bottom; y < end; ++y) {
                const std::uint8_t* a = next_.data() + y * area_.w;
                // For a whole redraw shown_ may be empty or of another size, so it is not read and
                // each row counts as changed across its full width.
                const std::uint8_t* b = whole ? nullptr : shown_.data() + y * area_.w;
                int first = 0, last = area_.w;
                if (b) {
                    while (first < area_.w && a[first] == b[first]) ++first;
                    if (first == area_.w) continue;
                    while (last > first && a[last - 1] == b[last - 1]) --last;
                }
                bandLeft = std::min(bandLeft, first);
                bandRight = std::max(bandRight, last);
            }
            // No row of this band changed, so the run ends above it.
            if (bandLeft >= bandRight) break;
            left = std::min(left, bandLeft);
            right = std::max(right, bandRight);
        }
        if (bottom == top) {
            top += bandHeight;
            continue;
        }
        // An image can start only at a cell, so the span grows to cell edges: with cells 10 wide,
        // 23 to 41 becomes 20 to 50, cut at the area's right edge.
        left -= left % terminal.cellWidth;
        right = std::min(area_.w, (right + terminal.cellWidth - 1) / terminal.cellWidth * terminal.cellWidth);
        // The last band may be short and `bottom` overshoot: in an area 100 high with cells of 16
        // it ends at 112, and is cut to 100.
        const int height = std::min(bottom, area_.h) - top;
        // Cursor positions count from 1. Both divisions are exact, since the area and the run
        // start on cell edges: y = 32 and top = 16 with cells 16 high give row 4.
        out += "\x1b[" + std::to_string((area_.y + top) / terminal.cellHeight + 1) + ';' +
               std::to_string((area_.x + left) / terminal.cellWidth + 1) + 'H';
        out += encodeBand(top, height, left, right - left);
        top = bottom;
    }
    shown_.swap(next_);
    return out;
}

// Sixels come in bands of six pixel rows; the image is made a whole number of them, from the
// picture below it or the black border, so that no terminal paints the rest of a band over the
// row of cells beneath. Its palette holds only the colours it uses.
std::string SixelPicture::encodeBand(int top, int height, int left, int width) {
    const int below = terminal_.rows * terminal_.cellHeight - (area_.y + top);
    // Rounded up to sixes but not past the terminal's last row: a height of 16 becomes 18, or
    // stays 16 when only 16 rows are left.
    const int rows = std::max(height, std::min((height + 5) / 6 * 6, below));
    // One past the largest byte index, so that the border's black is kept apart from the picture's
    // own entries.
    constexpr int kBorder = 256;
    std::array<int, 257> dense;
    dense.fill(-1);
    std::vector<Rgb24> colours;
    // Numbers colours in order of first use: the pixels 7, 7, 3 become 0, 0, 1, with the colours
    // of 7 and 3 in the palette.
    auto denseOf = [&](int c) {
        if (dense[c] < 0) {
            dense[c] = static_cast<int>(colours.size());
            colours.push_back(c == kBorder ? 0 : colours_[c]);
        }
        return static_cast<std::uint8_t>(dense[c]);
    };
    band_.resize(static_cast<std::size_t>(width) * rows);
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* out = band_.data() + y * width;
        if (top + y >= area_.h) {
            std::fill_n(out, width, denseOf(kBorder));
            continue;
        }
        // Padding rows also come from next_, so they agree with what the terminal shows there or
        // is about to be sent.
        const std::uint8_t* in = next_.data() + (top + y) * area_.w + left;
        for (int x = 0; x < width; ++x) out[x] = denseOf(in[x]);
    }
    // A band of a single colour gets an unused second one, to meet encode()'s minimum.
    if (colours.size() < 2) colours.push_back(0);
    // Write() appends, and the last call moved the string away, which leaves its content
    // unspecified.
    encoder_->bytes.clear();
    if (!encoder_->encode(band_, width, rows, colours)) return {};
    return std::move(encoder_->bytes);
}

}  // namespace tavik::platform
