#include "platform/host/sixel_picture.h"

#include <sixel.h>

#include <algorithm>

#include "platform/host/picture_blocks.h"
#include "platform/palette_convert.h"

namespace tavik::platform {

struct SixelPicture::Encoder {
    Encoder() {
        if (SIXEL_FAILED(sixel_output_new(&output, Write, &bytes, nullptr))) output = nullptr;
        if (SIXEL_FAILED(sixel_dither_new(&dither, 256, nullptr))) dither = nullptr;
        if (dither) sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    }
    ~Encoder() {
        if (dither) sixel_dither_unref(dither);
        if (output) sixel_output_unref(output);
    }

    static int Write(char* data, int size, void* to) {
        static_cast<std::string*>(to)->append(data, static_cast<std::size_t>(size));
        return size;
    }

    void setPalette(const std::array<Rgb6, 256>& palette) {
        unsigned char rgb[256 * 3];
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t c = ArgbOf(palette[i]);
            rgb[3 * i] = c >> 16 & 0xFF;
            rgb[3 * i + 1] = c >> 8 & 0xFF;
            rgb[3 * i + 2] = c & 0xFF;
        }
        sixel_dither_set_palette(dither, rgb);
    }

    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    std::string bytes;
};

PixelRect SixelArea(TerminalPixels t) {
    PixelRect area = PictureArea(t.columns * t.cellWidth, t.rows * t.cellHeight);
    // Images start on a cell's corner.
    if (t.cellWidth > 0 && t.cellHeight > 0) {
        area.x -= area.x % t.cellWidth;
        area.y -= area.y % t.cellHeight;
    }
    return area;
}

SixelPicture::SixelPicture() : encoder_(std::make_unique<Encoder>()) {}
SixelPicture::~SixelPicture() = default;

void SixelPicture::forget() { shown_.clear(); }

std::string SixelPicture::update(const VideoMemory& video, TerminalPixels terminal) {
    if (!encoder_->output || !encoder_->dither || terminal.cellWidth <= 0 || terminal.cellHeight <= 0) return {};
    const bool whole = shown_.empty() || terminal != terminal_ || video.palette != palette_;
    terminal_ = terminal;
    area_ = SixelArea(terminal);
    if (video.palette != palette_) {
        palette_ = video.palette;
        encoder_->setPalette(palette_);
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
            if (bandLeft >= bandRight) break;
            left = std::min(left, bandLeft);
            right = std::max(right, bandRight);
        }
        if (bottom == top) {
            top += bandHeight;
            continue;
        }
        left -= left % terminal.cellWidth;
        right = std::min(area_.w, (right + terminal.cellWidth - 1) / terminal.cellWidth * terminal.cellWidth);
        const int height = std::min(bottom, area_.h) - top;
        out += "\x1b[" + std::to_string((area_.y + top) / terminal.cellHeight + 1) + ';' +
               std::to_string((area_.x + left) / terminal.cellWidth + 1) + 'H';
        out += encodeBand(top, height, left, right - left);
        top = bottom;
    }
    shown_.swap(next_);
    return out;
}

std::string SixelPicture::encodeBand(int top, int height, int left, int width) {
    band_.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(next_.data() + (top + y) * area_.w + left, width, band_.data() + y * width);
    encoder_->bytes.clear();
    if (SIXEL_FAILED(sixel_encode(band_.data(), width, height, 8, encoder_->dither, encoder_->output))) return {};
    return std::move(encoder_->bytes);
}

}  // namespace tavik::platform
