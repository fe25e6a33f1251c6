#include "platform/linux/terminal/picture/sixel_picture.h"

#include <sixel.h>

#include <algorithm>
#include <cctype>

#include "platform/linux/terminal/picture/picture_blocks.h"
#include "platform/linux/terminal/picture/terminal_palette.h"

namespace tavik::platform {

// libsixel's output context, writing into `bytes`.
struct SixelPicture::Encoder {
    Encoder() {
        if (SIXEL_FAILED(sixel_output_new(&output, Write, &bytes, nullptr))) output = nullptr;
        if (output) sixel_output_set_skip_dcs_envelope(output, 1);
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

namespace {

// libsixel 1.10.3 puts the pixels after a transparent (keyed) colour's one column too far left.
// So unchanged pixels are encoded in colour 0 like any other, and its sixels made blank here:
// while colour 0 is selected, what it paints becomes as many empty sixels ("?"), which keep
// the position for a colour selected after it; before a "$" (back to the band's start) or a
// "-" (next band) they are dropped.
std::string WithoutColourZero(const std::string& body) {
    std::string out;
    out.reserve(body.size());
    bool zero = false;
    long blank = 0;
    auto number = [&](std::size_t& i) {
        long v = 0;
        while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) v = v * 10 + (body[i++] - '0');
        return v;
    };
    for (std::size_t i = 0; i < body.size();) {
        const char c = body[i];
        if (c == '#') {
            std::size_t j = i + 1;
            const long colour = number(j);
            if (j < body.size() && body[j] == ';') {  // a colour's definition: kept
                while (j < body.size() && (body[j] == ';' || std::isdigit(static_cast<unsigned char>(body[j])))) ++j;
                out.append(body, i, j - i);
            } else {
                if (zero && blank > 3) {
                    out += '!';
                    out += std::to_string(blank);
                    out += '?';
                } else if (zero) {
                    out.append(static_cast<std::size_t>(blank), '?');
                }
                blank = 0;
                zero = colour == 0;
                if (!zero) out.append(body, i, j - i);
            }
            i = j;
        } else if (zero && c == '!') {
            std::size_t j = i + 1;
            blank += number(j);
            i = j + 1;  // past the repeated sixel
        } else if (zero && c >= '?' && c <= '~') {
            ++blank;
            ++i;
        } else {
            if (c == '$' || c == '-') blank = 0;
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace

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

void SixelPicture::forget() {
    shown_.clear();
    source_.clear();
}

std::string SixelPicture::update(const VideoMemory& video, TerminalPixels terminal) {
    if (!encoder_->output || terminal.cellWidth <= 0 || terminal.cellHeight <= 0) return {};
    const bool whole = shown_.empty() || terminal != terminal_ || video.palette != palette_;
    // An unchanged picture (the intro waiting for its line) costs a comparison, not a resampling.
    const std::size_t size = static_cast<std::size_t>(video.width) * video.height;
    if (!whole && source_.size() == size && std::equal(source_.begin(), source_.end(), video.pixels.begin()))
        return {};
    source_.assign(video.pixels.begin(), video.pixels.begin() + size);
    terminal_ = terminal;
    area_ = SixelArea(terminal);
    if (video.palette != palette_) {
        palette_ = video.palette;
        for (int i = 0; i < 256; ++i) colours_[i] = Rgb24Of(palette_[i]);
    }
    ResamplePicture(video, area_.w, area_.h, next_);
    PixelRect changed{0, 0, area_.w, area_.h};
    if (!whole) {
        changed = changes();
        if (changed.w == 0) return {};
        // The image starts on a cell's corner, as the cursor does.
        changed.w += changed.x % terminal.cellWidth;
        changed.x -= changed.x % terminal.cellWidth;
        changed.h += changed.y % terminal.cellHeight;
        changed.y -= changed.y % terminal.cellHeight;
    }
    std::string out = "\x1b[" + std::to_string(terminal.top + (area_.y + changed.y) / terminal.cellHeight + 1) + ';' +
                      std::to_string(terminal.left + (area_.x + changed.x) / terminal.cellWidth + 1) + 'H';
    const std::string picture = image(changed, !whole);
    if (picture.empty()) {
        forget();
        return {};
    }
    shown_.swap(next_);
    return out + picture;
}

PixelRect SixelPicture::changes() const {
    int top = area_.h, bottom = 0, left = area_.w, right = 0;
    for (int y = 0; y < area_.h; ++y) {
        const std::uint8_t* a = next_.data() + y * area_.w;
        const std::uint8_t* b = shown_.data() + y * area_.w;
        int first = 0, last = area_.w;
        while (first < area_.w && a[first] == b[first]) ++first;
        if (first == area_.w) continue;
        while (a[last - 1] == b[last - 1]) --last;
        top = std::min(top, y), bottom = y + 1;
        left = std::min(left, first), right = std::max(right, last);
    }
    if (top >= bottom) return {};
    return {left, top, right - left, bottom - top};
}

// The picture's pixels in `r` as one image whose palette holds only the colours it uses. With
// `changesOnly`, pixels that did not change are left out (transparent). Sixels come in bands of
// six pixel rows, and a terminal may paint the rest of a last, partial band over the cells below:
// so the image is made whole bands high, from the picture or the black border below `r`, or from
// left-out pixels.
std::string SixelPicture::image(PixelRect r, bool changesOnly) {
    const int below = terminal_.rows * terminal_.cellHeight - (area_.y + r.y);
    const int rows = std::max(r.h, std::min((r.h + 5) / 6 * 6, below));
    constexpr int kBorder = 256;
    std::array<std::int16_t, 257> dense;
    dense.fill(-1);
    std::vector<Rgb24> colours;
    if (changesOnly) colours.push_back(0);  // 0: unchanged, taken out after encoding
    auto denseOf = [&](int c) {
        if (dense[c] < 0) [[unlikely]] {
            dense[c] = static_cast<std::int16_t>(colours.size());
            colours.push_back(c == kBorder ? 0 : colours_[c]);
        }
        return static_cast<std::uint8_t>(dense[c]);
    };
    band_.resize(static_cast<std::size_t>(r.w) * rows);
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* out = band_.data() + y * r.w;
        if (r.y + y >= area_.h) {
            std::fill_n(out, r.w, changesOnly ? 0 : denseOf(kBorder));
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(r.y + y) * area_.w + r.x;
        const std::uint8_t* in = next_.data() + at;
        if (!changesOnly) {
            for (int x = 0; x < r.w; ++x) out[x] = denseOf(in[x]);
            continue;
        }
        const std::uint8_t* was = shown_.data() + at;
        for (int x = 0; x < r.w; ++x) out[x] = was[x] == in[x] ? 0 : denseOf(in[x]);
    }
    if (colours.size() < 2) colours.push_back(0);
    encoder_->bytes.clear();
    if (!encoder_->encode(band_, r.w, rows, colours)) return {};
    // The envelope is written here, as libsixel would not say that zeros leave the pixels be.
    return (changesOnly ? "\x1bP0;1" + WithoutColourZero(encoder_->bytes) : "\x1bP0;0" + encoder_->bytes) + "\x1b\\";
}

}  // namespace tavik::platform
