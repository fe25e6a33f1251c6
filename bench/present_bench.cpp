// The window's path over frames recorded from the real show (a pass of the cycle at the
// window's pace, a frame at each 60 Hz refresh in which the picture changed): the show's thread
// filling the handover's frame from the damage, then the presenter's scaling of the damage into
// a 1920x1080 surface through the palette, as the rectangles the display is sent. On one thread,
// so that the time is the work's own. Counters, per frame: the pixels that changed at 640x480,
// the damaged tiles' pixels, the surface pixels drawn, the rectangles and the surface pixels
// sent, the copies of a whole picture.
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "bench/copy_count.h"
#include "machine/colour_level.h"
#include "platform/shared/damage_rects.h"
#include "platform/shared/frame_filler.h"
#include "platform/shared/picture_scaler.h"
#include "show/driver.h"
#include "tools/cycle_recording.h"

namespace tavik::bench {
namespace {

using namespace std::chrono_literals;
using platform::Frame;

// From the cycle's start (the intro ends near 5 s) over one whole pass.
const tools::CycleRecording& Pass() {
    static const tools::CycleRecording pass = tools::CycleRecording::Record(ShowDriver, 5s, 17600ms);
    return pass;
}

std::array<std::uint32_t, 256> ColoursOf(const Frame& frame) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const machine::Rgb6 c = frame.palette[i];
        colours[i] = 0xFF000000u | std::uint32_t{machine::Level8(c.r)} << 16 |
                     std::uint32_t{machine::Level8(c.g)} << 8 | machine::Level8(c.b);
    }
    return colours;
}

void BM_CycleFrame(benchmark::State& state) {
    const tools::CycleRecording& pass = Pass();
    std::vector<std::uint32_t> surface(1920 * 1080);
    platform::PictureScaler scaler;
    scaler.setSurface(surface.data(), 1920, 1080, 1920 * 4);
    auto video = std::make_unique<machine::VideoMemory>();
    // The handover's frames: the one being filled, the one shown and the one before it.
    auto filling = std::make_unique<Frame>(), shown = std::make_unique<Frame>(), before = std::make_unique<Frame>();
    platform::FrameFiller filler;
    std::size_t next = 0;
    long long rects = 0, sent = 0, frames = 0;
    const std::uint64_t copiesBefore = PictureCopies();
    for (auto _ : state) {
        pass.apply(next, *video);
        next = (next + 1) % pass.size();
        filler.fill(*filling, *video);
        std::swap(before, shown);
        std::swap(shown, filling);
        for (const platform::PixelRect& r : scaler.draw(*shown, before.get(), ColoursOf(*shown))) {
            ++rects;
            sent += static_cast<long long>(r.w) * r.h;
        }
        ++frames;
        benchmark::ClobberMemory();
    }
    const auto perFrame = [&](double n) { return n / static_cast<double>(std::max(1LL, frames)); };
    state.counters["frames_in_pass"] = static_cast<double>(pass.size());
    state.counters["rects"] = perFrame(static_cast<double>(rects));
    state.counters["sent_kpx"] = perFrame(static_cast<double>(sent)) / 1e3;
    state.counters["drawn_kpx"] = perFrame(static_cast<double>(scaler.drawnPixels())) / 1e3;
    state.counters["copies"] = perFrame(static_cast<double>(PictureCopies() - copiesBefore));
}
BENCHMARK(BM_CycleFrame)->Unit(benchmark::kMicrosecond);

// What the pass's frames change, the tiles those changes lie in and what their damage holds, at
// 640x480, per frame; and the rectangles that damage goes as for a display's cost of a rectangle
// (in picture pixels: the server-scaled window's 64; SDL's 4096 at 1920x1080 is about 800).
void BM_CycleDamage(benchmark::State& state) {
    const tools::CycleRecording& pass = Pass();
    const long long cost = state.range(0);
    auto video = std::make_unique<machine::VideoMemory>(), previous = std::make_unique<machine::VideoMemory>();
    long long changed = 0, damaged = 0, changedTiles = 0, rects = 0, sent = 0;
    for (std::size_t i = 0; i < pass.size(); ++i) {
        *previous = *video;
        video->damage.clear();
        pass.apply(i, *video);
        machine::Damage exact;  // the tiles in which a pixel changed
        for (int p = 0; p < video->width * video->height; ++p)
            if (video->pixels[p] != previous->pixels[p]) ++changed, exact.markPoint(p % video->width, p / video->width);
        changedTiles += static_cast<long long>(exact.tiles()) * machine::Damage::kTileWidth * machine::Damage::kTileHeight;
        damaged += static_cast<long long>(video->damage.tiles()) * machine::Damage::kTileWidth * machine::Damage::kTileHeight;
        for (const auto& r : platform::DamageRects(video->damage, video->width, video->height, cost)) {
            ++rects;
            sent += static_cast<long long>(r.w) * r.h;
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::DamageRects(pass.damage(i), 640, 480, cost));
        i = (i + 1) % pass.size();
    }
    const double n = static_cast<double>(pass.size());
    state.counters["changed_px"] = static_cast<double>(changed) / n;
    state.counters["damaged_px"] = static_cast<double>(damaged) / n;
    state.counters["rects"] = static_cast<double>(rects) / n;
    state.counters["sent_px"] = static_cast<double>(sent) / n;
    state.counters["changed_tiles_px"] = static_cast<double>(changedTiles) / n;
}
BENCHMARK(BM_CycleDamage)->Arg(1)->Arg(64)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavik::bench
