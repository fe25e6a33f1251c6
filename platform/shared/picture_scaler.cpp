#include "platform/shared/picture_scaler.h"

#include <algorithm>
#include <cstring>

#include "platform/shared/damage_rects.h"

namespace tavik::platform {

void PictureScaler::setSurface(std::uint32_t* pixels, int width, int height, int pitch) {
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    pitch_ = pitch;
    area_ = PictureArea(width, height);
    whole_ = true;
}

namespace {

// What one more rectangle costs the display, in pixels sent: below it, two neighbouring changes
// go as one rectangle over both.
constexpr long long kRectangleCost = 4096;

// For each of `count` picture pixels and one more, the first of `span` area pixels that shows
// it (or a later one's, when none does).
void FirstShowing(std::vector<int>& first, int count, int span) {
    first.assign(count + 1, span);
    for (int i = span - 1; i >= 0; --i) first[(2LL * i + 1) * count / (2LL * span)] = i;
    for (int i = count - 1; i >= 0; --i) first[i] = std::min(first[i], first[i + 1]);
}

}  // namespace

// The nearest picture pixel of each area pixel, by pixel centres, as a GPU's nearest filter has it.
void PictureScaler::layOut(int pictureWidth, int pictureHeight) {
    const int w = pictureWidth, h = pictureHeight;
    FirstShowing(firstColumn_, w, area_.w);
    FirstShowing(firstRow_, h, area_.h);
    scaled_.resize(area_.w);
}

std::vector<PixelRect> PictureScaler::draw(const Frame& frame, const Frame* before,
                                           const std::array<std::uint32_t, 256>& colours) {
    std::vector<PixelRect> sent;
    if (!pixels_ || area_.w == 0 || frame.width == 0) return sent;
    const bool same = frame.serial != 0 && frame.serial == drawnSerial_;
    const bool known = same || (before && before->serial != 0 && before->serial == drawnSerial_);
    const bool whole = whole_ || !known || frame.width != drawnWidth_ || frame.height != drawnHeight_ ||
                       colours != drawnColours_;
    if (!whole && same) return sent;
    if (whole) layOut(frame.width, frame.height);
    // A rectangle's cost in picture pixels, at this scale.
    const long long cost = std::max<long long>(
        1, kRectangleCost * frame.width * frame.height / std::max(1LL, static_cast<long long>(area_.w) * area_.h));
    const std::vector<PixelRect> parts =
        whole ? std::vector<PixelRect>{{0, 0, frame.width, frame.height}}
              : DamageRects(frame.damage, frame.width, frame.height, cost);
    auto* base = reinterpret_cast<std::uint8_t*>(pixels_);
    for (const PixelRect& part : parts) {
        const int left = firstColumn_[part.x], right = firstColumn_[part.x + part.w];
        const int top = firstRow_[part.y], bottom = firstRow_[part.y + part.h];
        if (left == right || top == bottom) continue;  // picture pixels no area pixel shows
        for (int y = part.y; y < part.y + part.h; ++y) {
            const int rowTop = firstRow_[y], rowBottom = firstRow_[y + 1];
            if (rowTop == rowBottom) continue;
            const std::uint8_t* source = frame.row(y);
            // Each picture pixel's colour looked up once, for the area columns that show it.
            for (int x = part.x; x < part.x + part.w; ++x) {
                const std::uint32_t colour = colours[source[x]];
                for (int column = firstColumn_[x]; column < firstColumn_[x + 1]; ++column) scaled_[column] = colour;
            }
            for (int row = rowTop; row < rowBottom; ++row) {
                std::memcpy(base + static_cast<std::ptrdiff_t>(area_.y + row) * pitch_ + (area_.x + left) * 4,
                            scaled_.data() + left, static_cast<std::size_t>(right - left) * 4);
            }
        }
        sent.push_back({area_.x + left, area_.y + top, right - left, bottom - top});
    }
    drawnSerial_ = frame.serial;
    drawnWidth_ = frame.width;
    drawnHeight_ = frame.height;
    drawnColours_ = colours;
    whole_ = false;
    return sent;
}

}  // namespace tavik::platform
