#include "platform/shared/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace tavik::platform {

void PictureScaler::setSurface(std::uint32_t* pixels, int width, int height, int pitch) {
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    pitch_ = pitch;
    area_ = PictureArea(width, height);
    whole_ = true;
}

// The nearest picture pixel of each area pixel, by pixel centres, as a GPU's nearest filter has it.
void PictureScaler::layOut(int pictureWidth, int pictureHeight) {
    const int w = pictureWidth, h = pictureHeight;
    sourceColumn_.resize(area_.w);
    for (int x = 0; x < area_.w; ++x) sourceColumn_[x] = static_cast<int>((2LL * x + 1) * w / (2LL * area_.w));
    firstRow_.assign(h + 1, area_.h);
    for (int y = area_.h - 1; y >= 0; --y) firstRow_[(2LL * y + 1) * h / (2LL * area_.h)] = y;
    for (int y = h - 1; y >= 0; --y) firstRow_[y] = std::min(firstRow_[y], firstRow_[y + 1]);
    scaled_.resize(area_.w);
}

std::vector<PixelRect> PictureScaler::draw(const Frame& frame, const Frame* before,
                                           const std::array<std::uint32_t, 256>& colours) {
    std::vector<PixelRect> bands;
    if (!pixels_ || area_.w == 0 || frame.width == 0) return bands;
    const bool same = frame.serial != 0 && frame.serial == drawnSerial_;
    const bool known = same || (before && before->serial != 0 && before->serial == drawnSerial_);
    const bool whole = whole_ || !known || frame.width != drawnWidth_ || frame.height != drawnHeight_ ||
                       colours != drawnColours_;
    if (!whole && same) return bands;
    if (whole) layOut(frame.width, frame.height);
    auto* base = reinterpret_cast<std::uint8_t*>(pixels_);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* source = frame.row(y);
        if (!whole && std::memcmp(source, before->row(y), frame.width) == 0) continue;
        const int top = firstRow_[y], bottom = firstRow_[y + 1];
        if (top == bottom) continue;  // a picture row no area row shows
        for (int x = 0; x < area_.w; ++x) scaled_[x] = colours[source[sourceColumn_[x]]];
        for (int row = top; row < bottom; ++row) {
            std::memcpy(base + static_cast<std::ptrdiff_t>(area_.y + row) * pitch_ + area_.x * 4,
                        scaled_.data(), scaled_.size() * 4);
        }
        if (!bands.empty() && bands.back().y + bands.back().h == area_.y + top) {
            bands.back().h += bottom - top;
        } else {
            bands.push_back({area_.x, area_.y + top, area_.w, bottom - top});
        }
    }
    drawnSerial_ = frame.serial;
    drawnWidth_ = frame.width;
    drawnHeight_ = frame.height;
    drawnColours_ = colours;
    whole_ = false;
    return bands;
}

}  // namespace tavik::platform
