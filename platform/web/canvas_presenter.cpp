/*
 * Turns frames of colour numbers into RGBA and hands the page the rows that changed. present()
 * builds the colour table, decides whether the canvas still shows `before`, finds the changed
 * bands and converts pixels into a buffer kept between calls. The remembered serial and colours
 * decide how much can be skipped; open() and close() clear the serial, so the next frame is
 * converted whole.
 */
#include "platform/web/canvas_presenter.h"

#include <algorithm>
#include <cstring>

#include "machine/colour_level.h"

namespace tavik::platform {

using namespace machine;
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000;

// RGBA as the canvas takes it, R the first byte in memory.
std::array<std::uint32_t, 256> ColoursOf(const std::array<Rgb6, 256>& palette, std::optional<std::uint8_t> seeThrough) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb6 c = palette[i];
        // WebAssembly is little-endian, so the lowest byte comes first: opaque red, 0xFF0000FF,
        // lies in memory as FF 00 00 FF.
        colours[i] = kOpaque | std::uint32_t{Level8(c.b)} << 16 | std::uint32_t{Level8(c.g)} << 8 | Level8(c.r);
    }
    if (seeThrough) colours[*seeThrough] = 0;
    return colours;
}

// Pixels [begin, end) of a row as RGBA; with `was`, the row whose RGBA `to` holds, only the
// groups of eight that differ from it (of a cycle's damaged tiles, most pixels are as they were).
void Convert(const std::uint8_t* from, const std::uint8_t* was, std::uint32_t* to, int begin, int end,
             const std::array<std::uint32_t, 256>& colours) {
    int x = begin;
    // Compares eight colour numbers as one word. For pixels 0 to 20 the groups at 0 and 8 are
    // compared, and 16 to 19 are converted in any case.
    for (; was && x + 8 <= end; x += 8) {
        std::uint64_t now = 0, then = 0;
        std::memcpy(&now, from + x, 8);
        std::memcpy(&then, was + x, 8);
        if (now == then) continue;
        for (int k = x; k < x + 8; ++k) to[k] = colours[from[k]];
    }
    for (; x < end; ++x) to[x] = colours[from[x]];
}

}  // namespace

std::vector<PixelRect> ChangedRows(const Frame& frame, const Frame* before) {
    const bool whole = !before || before->width != frame.width || before->height != frame.height;
    std::vector<PixelRect> bands;
    const auto width = static_cast<std::size_t>(frame.width);
    for (int y = 0; y < frame.height; ++y) {
        // `whole` is tested first, which keeps a null `before` from being read.
        if (!whole && (!frame.damage.touches(0, y, frame.width, y + 1) ||
                       std::memcmp(frame.row(y), before->row(y), width) == 0))
            continue;
        // Adjoining rows share a band: changed rows 3, 4, 5 and 9 give one band of three rows at 3
        // and one of a single row at 9.
        if (!bands.empty() && bands.back().y + bands.back().h == y) ++bands.back().h;
        else bands.push_back({0, y, frame.width, 1});
    }
    return bands;
}

CanvasPresenter::CanvasPresenter(Page& page, Page::Layer layer, std::optional<std::uint8_t> seeThrough)
    : page_(page), layer_(layer), seeThrough_(seeThrough) {}

bool CanvasPresenter::open(std::string&) {
    drawnSerial_ = 0;
    if (layer_ == Page::Layer::Blink) page_.showBlinkLayer(true);
    return true;
}

void CanvasPresenter::close() {
    drawnSerial_ = 0;
    if (layer_ == Page::Layer::Blink) page_.showBlinkLayer(false);
}

void CanvasPresenter::present(const Frame& frame, const Frame* before) {
    if (frame.width <= 0 || frame.height <= 0) return;
    const std::array<std::uint32_t, 256> colours = ColoursOf(frame.palette, seeThrough_);
    // Other colours make the old RGBA useless even where the colour numbers are the same, so the
    // frame then counts as unknown.
    const bool known = before && drawnSerial_ != 0 && before->serial == drawnSerial_ && colours == drawnColours_ &&
                       before->width == frame.width && before->height == frame.height;
    const std::vector<PixelRect> bands = ChangedRows(frame, known ? before : nullptr);
    // Recorded even when no row changed: the canvas then shows this frame too, and the next call's
    // `before` carries its serial.
    drawnSerial_ = frame.serial;
    drawnColours_ = colours;
    if (bands.empty()) return;
    // The pixels hold the frame drawn before: of a known one, only what changed in its damaged tiles.
    auto convert = [&](int x, int y, int width, int height) {
        for (int row = y; row < y + height; ++row) {
            const std::uint8_t* was = known ? before->row(row) : nullptr;
            std::uint32_t* to = rgba_.data() + static_cast<std::size_t>(row) * frame.width;
            Convert(frame.row(row), was, to, x, x + width, colours);
        }
    };
    if (known)
        frame.damage.forEachRun(frame.width, frame.height, [&](const DamagedRun& run) {
            convert(run.x, run.y, run.width, run.height);
        });
    else
        for (const PixelRect& band : bands) convert(0, band.y, frame.width, band.h);
    page_.put(layer_, rgba_.data(), frame.width, frame.height, bands);
}

}  // namespace tavik::platform
