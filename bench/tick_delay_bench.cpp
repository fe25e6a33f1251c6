// TickDelay and the intro against the host's real clock. Run on an idle machine:
//   tavik-bench --benchmark_filter='TickDelay|Intro'
// TickDelay/10 and /55 show how long a wait lasts against its milliseconds (the tick being taken
// as 54 ms, a wait runs 54.925 / 54 of them when both loops cost the same); TickDelay/54 runs
// exactly the calibrated count of turns, one tick's worth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "runtime/program.h"
#include "show/driver.h"
#include "show/stages.h"
#include "show/tick_delay.h"

namespace tavik {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTickMs = 1000.0 / machine::kTicksPerSecond;

// `body` as the program on the headless machine with the host's clocks, calibration forgotten.
void RunOnRealClock(const std::function<void()>& body, platform::HeadlessOptions options = {}) {
    std::string output;
    options.realClock = true;
    options.output = &output;
    platform::HeadlessBackend backend(std::move(options));
    ForgetTickCalibration();
    RunProgram(body, backend);
}

void BM_TickDelay(benchmark::State& state) {
    const auto milliseconds = static_cast<std::int16_t>(state.range(0));
    RunOnRealClock([&] {
        TickDelay(milliseconds);  // the calibration
        for (auto _ : state) {
            const auto start = Clock::now();
            TickDelay(milliseconds);
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        }
    });
    const double count = TickCalibrationCount();
    const double turns = std::int64_t{milliseconds} * TickCalibrationCount() / 54;
    state.counters["count"] = count;
    state.counters["ns_per_calibration_turn"] = kTickMs * 1e6 / count;
    state.counters["ms_asked"] = milliseconds;
    state.counters["turns"] = turns;
}
BENCHMARK(BM_TickDelay)->Arg(10)->Arg(54)->Arg(55)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(100)->Repetitions(5)->ReportAggregatesOnly(true);

// A wait turn against a calibration turn, taken in pairs close in time so that the load of the
// machine weighs on both alike: calibrate, then time TickDelay(54), which runs the counted
// turns once more. Its length in ticks is the cost of a wait turn over a calibration turn.
void BM_WaitTurnOverCalibrationTurn(benchmark::State& state) {
    std::vector<double> ratios;
    RunOnRealClock([&] {
        for (auto _ : state) {
            ForgetTickCalibration();
            TickDelay(0);
            const auto start = Clock::now();
            TickDelay(54);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(seconds);
            ratios.push_back(seconds * 1000 / kTickMs);
        }
    });
    std::sort(ratios.begin(), ratios.end());
    const auto quantile = [&](double q) { return ratios[static_cast<std::size_t>(q * (ratios.size() - 1))]; };
    state.counters["ratio_p25"] = quantile(0.25);
    state.counters["ratio_median"] = quantile(0.5);
    state.counters["ratio_p75"] = quantile(0.75);
}
BENCHMARK(BM_WaitTurnOverCalibrationTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// The first call: to the next tick edge, then one whole tick. Each run starts at another
// point of the tick.
void BM_TickDelayFirstCall(benchmark::State& state) {
    double shortest = 1e9, longest = 0;
    int run = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kTickMs * (run++ * 7 % 20) / 20));
        RunOnRealClock([&] {
            const auto start = Clock::now();
            TickDelay(10);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(seconds);
            shortest = std::min(shortest, seconds * 1000);
            longest = std::max(longest, seconds * 1000);
        });
    }
    state.counters["shortest_ticks"] = shortest / kTickMs;
    state.counters["longest_ticks"] = longest / kTickMs;
}
BENCHMARK(BM_TickDelayFirstCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// The show as `tavik-headless show --real-clock --keys '\r' --key-at-poll 1` runs it: the intro
// unpaced, then one item of the cycle and the farewell.
void BM_IntroOnRealClock(benchmark::State& state) {
    for (auto _ : state) RunOnRealClock(ShowDriver, {.keys = "\r", .keyAtPoll = 1});
    state.counters["written_min_s"] = (kTickMs + 399 * 10 + 13 * 55) / 1000;
    state.counters["written_max_s"] = (2 * kTickMs + 399 * 10 + 13 * 55) / 1000;
}
BENCHMARK(BM_IntroOnRealClock)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tavik
