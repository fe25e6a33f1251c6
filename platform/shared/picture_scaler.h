// The picture scaled by nearest neighbour into the picture area of a 32- or 16-bit surface, drawing
// only the frame's damage when it follows the frame drawn last (and of that, only the pixels that
// differ from that frame), and telling the display to take it in few rectangles that never
// overlap (damage_rects.h).
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/shared/frame.h"
#include "platform/shared/picture_area.h"

namespace tavik::platform {

// The picture pixel of `count` that area pixel `i` of `span` shows: the nearest by pixel centres.
constexpr int NearestShown(int i, int count, int span) {
    return static_cast<int>((2LL * i + 1) * count / (2LL * span));
}
// For each of `count` picture pixels and one more, the first of `span` area pixels that shows
// it (or a later one's, when none does).
void FirstShowing(std::vector<int>& first, int count, int span);

class PictureScaler {
public:
    // The surface is `width` x `height` pixels of `bytesPerPixel` (4 or 2), rows `pitch` bytes
    // apart. Forgets what it holds.
    void setSurface(void* pixels, int width, int height, int pitch, int bytesPerPixel = 4);
    // What a rectangle sent costs the display, in surface pixels: below it, neighbouring
    // changes go in one rectangle. By default a request of its own, as SDL sends each.
    static constexpr long long kRectangleCost = 4096;
    void setRectangleCost(long long surfacePixels) { rectangleCost_ = surfacePixels; }
    // The next draw() redraws every row, as after the surface was cleared or exposed.
    void forget() { whole_ = true; }
    // Draws `frame`, each colour index through `colours` (a pixel's value, as wide as the
    // surface's pixels): only its damage where `before` is the
    // frame drawn last (by its serial), else all of it. Returns the parts of the surface written,
    // as rectangles that never overlap.
    std::vector<PixelRect> draw(const Frame& frame, const Frame* before,
                                const std::array<std::uint32_t, 256>& colours);
    const PixelRect& area() const { return area_; }
    // Surface pixels drawn so far, for figures.
    long long drawnPixels() const { return drawnPixels_; }

private:
    void layOut(int pictureWidth, int pictureHeight);
    // The surface's pixels that show picture pixels `part`.
    PixelRect toArea(const PixelRect& part) const;
    void drawAny(const Frame& frame, const PixelRect& part, const std::array<std::uint32_t, 256>& colours);
    template <typename Pixel>
    void drawPart(const Frame& frame, const PixelRect& part, const std::array<std::uint32_t, 256>& colours);

    void* pixels_ = nullptr;
    int width_ = 0, height_ = 0, pitch_ = 0, bytesPerPixel_ = 4;
    PixelRect area_{};
    // What the surface shows.
    std::uint64_t drawnSerial_ = 0;
    int drawnWidth_ = 0, drawnHeight_ = 0;
    std::array<std::uint32_t, 256> drawnColours_{};
    bool whole_ = true;
    long long drawnPixels_ = 0;
    long long rectangleCost_ = kRectangleCost;
    std::vector<int> firstColumn_;   // per picture column and one more: its first in the area
    std::vector<int> firstRow_;      // per picture row and one more: its first row in the area
};

}  // namespace tavik::platform
