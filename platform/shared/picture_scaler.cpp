#include "platform/shared/picture_scaler.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/shared/damage_rects.h"

namespace tavik::platform {

void PictureScaler::setSurface(void* pixels, int width, int height, int pitch, int bytesPerPixel) {
    pixels_ = pixels;
    bytesPerPixel_ = bytesPerPixel;
    width_ = width;
    height_ = height;
    pitch_ = pitch;
    area_ = PictureArea(width, height);
    whole_ = true;
}

void FirstShowing(std::vector<int>& first, int count, int span) {
    first.assign(count + 1, span);
    for (int i = span - 1; i >= 0; --i) first[NearestShown(i, count, span)] = i;
    for (int i = count - 1; i >= 0; --i) first[i] = std::min(first[i], first[i + 1]);
}

// The nearest picture pixel of each area pixel, by pixel centres, as a GPU's nearest filter has it.
void PictureScaler::layOut(int pictureWidth, int pictureHeight) {
    const int w = pictureWidth, h = pictureHeight;
    FirstShowing(firstColumn_, w, area_.w);
    FirstShowing(firstRow_, h, area_.h);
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
    const PixelRect all{0, 0, frame.width, frame.height};
    if (whole) {
        drawAny(frame, all, colours);
        sent.push_back(toArea(all));
    } else {
        // A cost in picture pixels, at this scale.
        const auto cost = [&](long long surfacePixels) {
            return std::max<long long>(1, surfacePixels * frame.width * frame.height /
                                              std::max(1LL, static_cast<long long>(area_.w) * area_.h));
        };
        // Drawn: in each row, of each run of damaged tiles, the span that differs from the frame
        // before. Sent: the damage in few rectangles over it.
        ForEachChangedSpan(frame, *before, [&](int y, int first, int end) {
            drawAny(frame, {first, y, end - first, 1}, colours);
        });
        for (const PixelRect& part : DamageRects(frame.damage, frame.width, frame.height, cost(rectangleCost_))) {
            const PixelRect r = toArea(part);
            if (r.w > 0 && r.h > 0) sent.push_back(r);
        }
    }
    drawnSerial_ = frame.serial;
    drawnWidth_ = frame.width;
    drawnHeight_ = frame.height;
    drawnColours_ = colours;
    whole_ = false;
    return sent;
}

PixelRect PictureScaler::toArea(const PixelRect& part) const {
    const int left = firstColumn_[part.x], right = firstColumn_[part.x + part.w];
    const int top = firstRow_[part.y], bottom = firstRow_[part.y + part.h];
    return {area_.x + left, area_.y + top, right - left, bottom - top};
}

// Each picture pixel's colour looked up once, into the first surface row that shows its row;
// the other rows that show it copied from that one.
void PictureScaler::drawAny(const Frame& frame, const PixelRect& part, const std::array<std::uint32_t, 256>& colours) {
    if (bytesPerPixel_ == 2) return drawPart<std::uint16_t>(frame, part, colours);
    drawPart<std::uint32_t>(frame, part, colours);
}

template <typename Pixel>
void PictureScaler::drawPart(const Frame& frame, const PixelRect& part, const std::array<std::uint32_t, 256>& colours) {
    const int left = firstColumn_[part.x], right = firstColumn_[part.x + part.w];
    if (left == right) return;  // picture columns no area column shows
    constexpr int kBytes = sizeof(Pixel);
    auto* base =
        static_cast<std::uint8_t*>(pixels_) + static_cast<std::ptrdiff_t>(area_.y) * pitch_ + area_.x * kBytes;
    const auto bytes = static_cast<std::size_t>(right - left) * kBytes;
    for (int y = part.y; y < part.y + part.h; ++y) {
        const int top = firstRow_[y], bottom = firstRow_[y + 1];
        if (top == bottom) continue;  // a picture row no area row shows
        const std::uint8_t* source = frame.row(y);
        auto* first = reinterpret_cast<Pixel*>(base + static_cast<std::ptrdiff_t>(top) * pitch_);
        for (int x = part.x; x < part.x + part.w; ++x) {
            const auto colour = static_cast<Pixel>(colours[source[x]]);
            for (int column = firstColumn_[x]; column < firstColumn_[x + 1]; ++column) first[column] = colour;
        }
        drawnPixels_ += static_cast<long long>(right - left) * (bottom - top);
        for (int row = top + 1; row < bottom; ++row)
            std::memcpy(base + static_cast<std::ptrdiff_t>(row) * pitch_ + left * kBytes, first + left, bytes);
    }
}

}  // namespace tavik::platform
