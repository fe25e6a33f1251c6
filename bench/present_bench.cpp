// One presentation's own work: the 640x480 indexed frame through the palette to 32-bit colour,
// as the window does before every present.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/palette_convert.h"

namespace {

void BM_PresentConversion(benchmark::State& state) {
    auto video = std::make_unique<tavik::platform::VideoMemory>();
    video->width = 640;
    video->height = 480;
    std::mt19937 rng(7);
    for (auto& p : video->pixels) p = static_cast<std::uint8_t>(rng() & 15);
    auto level = [&] { return static_cast<std::uint8_t>(rng() & 63); };
    for (auto& c : video->palette) c = {level(), level(), level()};
    std::vector<std::uint32_t> target(640 * 480);
    for (auto _ : state) {
        tavik::platform::ConvertToArgb(*video, target.data(), 640 * 4);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PresentConversion)->Unit(benchmark::kMicrosecond);

}  // namespace
