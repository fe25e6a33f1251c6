// One offered frame on the window's path, as the show's thread and the main thread do it: the
// copy out of video memory into the handover's frame, then the presenter's scaling of the
// 640x480 indexed picture into a 1920x1080 surface through the palette, all rows (a new
// palette, a cleared screen) or the few rows a frame of the cycle changes. On one thread, so
// that the time is the work's own. Counters: the copies of a whole picture per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/copy_count.h"
#include "platform/shared/frame.h"
#include "platform/shared/picture_scaler.h"

namespace tavik::bench {
namespace {

using platform::Frame;

void BM_WindowFrame(benchmark::State& state) {
    const int changedRows = static_cast<int>(state.range(0));
    std::vector<std::uint32_t> surface(1920 * 1080);
    platform::PictureScaler scaler;
    scaler.setSurface(surface.data(), 1920, 1080, 1920 * 4);
    auto video = std::make_unique<machine::VideoMemory>();
    video->mode = machine::DisplayMode::Graphics640;
    video->width = 640;
    video->height = 480;
    std::mt19937 rng(7);
    for (auto& p : video->pixels) p = static_cast<std::uint8_t>(rng() & 15);
    std::array<std::uint32_t, 256> colours{};
    for (auto& c : colours) c = 0xFF000000u | (rng() & 0xFFFFFF);
    // The handover's frames: the one being filled, the one shown and the one before it.
    auto filling = std::make_unique<Frame>(), shown = std::make_unique<Frame>(), before = std::make_unique<Frame>();
    std::uint64_t serial = 0;
    const auto offer = [&] {
        filling->copyFrom(*video);
        filling->serial = ++serial;
        std::swap(before, shown);
        std::swap(shown, filling);
        return scaler.draw(*shown, before.get(), colours);
    };
    offer();
    const std::uint64_t copiesBefore = PictureCopies();
    for (auto _ : state) {
        if (changedRows == 480) scaler.forget();
        for (int i = 0; i < changedRows && changedRows < 480; ++i) ++video->pixels[(rng() % 480) * 640 + rng() % 640];
        benchmark::DoNotOptimize(offer());
        benchmark::ClobberMemory();
    }
    state.counters["copies_per_frame"] = static_cast<double>(PictureCopies() - copiesBefore) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowFrame)->Arg(480)->Arg(30)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavik::bench
