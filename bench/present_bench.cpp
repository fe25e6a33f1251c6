// One presentation's own work on the window's thread: the 640x480 indexed frame scaled into a
// 1920x1080 surface through the palette, all rows (a new palette, a cleared screen) or the
// few rows a frame of the cycle changes.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/shared/picture_scaler.h"

namespace {

using tavik::platform::Frame;
using tavik::platform::PictureScaler;

void BM_PresentRows(benchmark::State& state) {
    const int changedRows = static_cast<int>(state.range(0));
    std::vector<std::uint32_t> surface(1920 * 1080);
    PictureScaler scaler;
    scaler.setSurface(surface.data(), 1920, 1080, 1920 * 4);
    auto frame = std::make_unique<Frame>();
    frame->width = 640;
    frame->height = 480;
    std::mt19937 rng(7);
    for (auto& p : frame->pixels) p = static_cast<std::uint8_t>(rng() & 15);
    std::array<std::uint32_t, 256> colours{};
    for (auto& c : colours) c = 0xFF000000u | (rng() & 0xFFFFFF);
    scaler.draw(*frame, nullptr, colours);
    for (auto _ : state) {
        if (changedRows == 480) scaler.forget();
        for (int i = 0; i < changedRows && changedRows < 480; ++i) ++frame->pixels[(rng() % 480) * 640 + rng() % 640];
        benchmark::DoNotOptimize(scaler.draw(*frame, nullptr, colours));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentRows)->Arg(480)->Arg(30)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
