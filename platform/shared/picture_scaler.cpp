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

namespace {

// What one more rectangle costs the display, in pixels sent: below it, two neighbouring changes
// go as one rectangle over both.
constexpr long long kRectangleCost = 4096;

long long Area(const PixelRect& r) { return static_cast<long long>(r.w) * r.h; }

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    const int left = std::min(a.x, b.x), right = std::max(a.x + a.w, b.x + b.w);
    return {left, std::min(a.y, b.y), right - left, std::max(a.y + a.h, b.y + b.h) - std::min(a.y, b.y)};
}

// Unchanged pixels between two changes of a row that are drawn again rather than start another
// run: a run's own cost.
constexpr int kLeastGap = 32;

// The runs of pixels in which the rows differ, as [first, end) pairs, gaps under kLeastGap
// within a run.
void Differences(const std::uint8_t* a, const std::uint8_t* b, int width, std::vector<std::pair<int, int>>& runs) {
    runs.clear();
    if (std::memcmp(a, b, width) == 0) return;
    int x = 0;
    while (x < width) {
        while (x + 8 <= width && std::memcmp(a + x, b + x, 8) == 0) x += 8;
        while (x < width && a[x] == b[x]) ++x;
        if (x == width) return;
        if (!runs.empty() && x - runs.back().second < kLeastGap) {
            runs.back().second = x + 1;
        } else {
            runs.push_back({x, x + 1});
        }
        ++x;
    }
}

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
    std::vector<PixelRect> bands;
    if (!pixels_ || area_.w == 0 || frame.width == 0) return bands;
    const bool same = frame.serial != 0 && frame.serial == drawnSerial_;
    const bool known = same || (before && before->serial != 0 && before->serial == drawnSerial_);
    const bool whole = whole_ || !known || frame.width != drawnWidth_ || frame.height != drawnHeight_ ||
                       colours != drawnColours_;
    if (!whole && same) return bands;
    if (whole) layOut(frame.width, frame.height);
    auto* base = reinterpret_cast<std::uint8_t*>(pixels_);
    std::size_t open = 0;  // bands_[open..] end at the row drawn last, and may grow down
    for (int y = 0; y < frame.height; ++y) {
        const int top = firstRow_[y], bottom = firstRow_[y + 1];
        if (top == bottom) continue;  // a picture row no area row shows
        const std::uint8_t* source = frame.row(y);
        runs_.clear();
        if (whole) {
            runs_.push_back({0, frame.width});
        } else {
            Differences(source, before->row(y), frame.width, runs_);
        }
        const std::size_t rowStart = bands.size();
        for (const auto& [first, end] : runs_) {
            const int left = firstColumn_[first], right = firstColumn_[end];
            if (left == right) continue;  // picture columns no area column shows
            // Each picture pixel's colour looked up once, for the area columns that show it.
            for (int x = first; x < end; ++x) {
                const std::uint32_t colour = colours[source[x]];
                for (int column = firstColumn_[x]; column < firstColumn_[x + 1]; ++column) scaled_[column] = colour;
            }
            for (int row = top; row < bottom; ++row) {
                std::memcpy(base + static_cast<std::ptrdiff_t>(area_.y + row) * pitch_ + (area_.x + left) * 4,
                            scaled_.data() + left, static_cast<std::size_t>(right - left) * 4);
            }
            const PixelRect change{area_.x + left, area_.y + top, right - left, bottom - top};
            // Into a band just above it, where one rectangle over both costs less.
            bool joined = false;
            for (std::size_t i = open; i < rowStart && !joined; ++i) {
                PixelRect& band = bands[i];
                if (band.y + band.h != change.y) continue;
                const PixelRect both = Union(band, change);
                if (Area(both) > Area(band) + Area(change) + kRectangleCost) continue;
                band = both;
                joined = true;
            }
            if (!joined) bands.push_back(change);
        }
        // Only the bands that reach this row's bottom stay open.
        std::stable_partition(bands.begin() + static_cast<std::ptrdiff_t>(open), bands.end(),
                              [&](const PixelRect& band) { return band.y + band.h != area_.y + bottom; });
        while (open < bands.size() && bands[open].y + bands[open].h != area_.y + bottom) ++open;
    }
    drawnSerial_ = frame.serial;
    drawnWidth_ = frame.width;
    drawnHeight_ = frame.height;
    drawnColours_ = colours;
    whole_ = false;
    return bands;
}

}  // namespace tavik::platform
