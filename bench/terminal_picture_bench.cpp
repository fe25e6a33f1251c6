// The terminal's pictures over one pass of the pattern cycle, on modelled time: the show runs on
// the headless machine with the adapter's pace kept on a clock that jumps instead of sleeping,
// and the framebuffer is sampled 30 times a modelled second (20 for sixel/20Hz), as the terminal
// screen would send it. Each sample is encoded as the terminal would be sent it:
//   half_blocks/truecolour, half_blocks/256  cells of 160x60 (half_blocks/80x25 at 80x25);
//   sixel                                     160x60 cells of 8x17 pixels: above the two free
//                                             last rows 1280x986, the picture twice, 1280x960;
//   sixel/8x16                                160x60 cells of 8x16: 1280x928, so once, 640x480;
//   sixel/80x30                               80x30 cells of 8x16, 640x448: by blocks, 597x448.
// Counters: the bytes a second averaged over the pass and in its busiest whole second, the
// samples that sent anything (sixel waits for its budget of bytes), the CPU time of one sample's
// copy and encoding (the benchmark's time) with its share of a core at that rate, and the copies
// of a whole picture a sample.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/copy_count.h"
#include "bench/pass_items.h"
#include "machine/adapter_pace.h"
#include "platform/linux/terminal/picture/byte_budget.h"
#include "platform/linux/terminal/picture/cell_writer.h"
#include "platform/linux/terminal/picture/sixel_picture.h"
#include "platform/shared/frame_filler.h"
#include "show/driver.h"
#include "tests/support/forwarding_backend.h"
#include "tools/cycle_recording.h"

namespace tavik::bench {
namespace {

using namespace std::chrono_literals;
using machine::SteadyTime;

// Time moves only when the pace sleeps: to the deadline, at once.
class JumpingTimer final : public machine::PaceTimer {
public:
    SteadyTime now() override { return now_; }
    void sleepUntil(SteadyTime when) override { now_ = std::max(now_, when); }

private:
    SteadyTime now_{};
};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The show on the headless machine, paced on modelled time; from the switch to the cycle's
// screen until the last item of the first pass, `sample` is called `hertz` times a modelled
// second, with the seconds since the switch.
class SampledPass : public testing::ForwardingBackend {
public:
    using Sample = std::function<void(const machine::VideoMemory&, double seconds)>;

    SampledPass(platform::HeadlessOptions options, int hertz, Sample sample)
        : ForwardingBackend(std::move(options)), period_(1'000'000'000 / hertz), sample_(std::move(sample)),
          pace_(timer_, [this](SteadyTime now) { return due(now); }) {}

    void switchMode(machine::DisplayMode mode) override {
        ForwardingBackend::switchMode(mode);
        if (mode == machine::DisplayMode::Graphics640 && !started_) {
            started_ = true;
            start_ = next_ = pace_.modelled();
        }
    }
    void pixelsWritten(std::uint32_t pixels) override {
        ForwardingBackend::pixelsWritten(pixels);
        pace_.pixelsWritten(pixels);
    }
    void screenCleared() override {
        ForwardingBackend::screenCleared();
        pace_.screenCleared();
    }
    void paletteChanged() override {
        ForwardingBackend::paletteChanged();
        pace_.paletteChanged();
    }
    void beforePoll() override {
        ForwardingBackend::beforePoll();
        if (inner.polls() == kPollsPerPass) {
            due(pace_.modelled());
            ended_ = true;
            seconds = std::chrono::duration<double>(pace_.modelled() - start_).count();
        }
    }

    double seconds = 0;  // the pass, on modelled time

private:
    SteadyTime due(SteadyTime now) {
        if (!started_ || ended_) return now;
        while (next_ <= now) {
            sample_(inner.video(), std::chrono::duration<double>(next_ - start_).count());
            next_ += period_;
        }
        return next_;
    }

    std::chrono::nanoseconds period_;
    Sample sample_;
    JumpingTimer timer_;
    machine::AdapterPace pace_;
    bool started_ = false, ended_ = false;
    SteadyTime start_{}, next_{};
};

struct Figures {
    std::vector<double> bytesPerSecond;  // by whole modelled second
    double bytes = 0, cpu = 0;
    long samples = 0, sent = 0;

    void add(std::size_t size, double seconds, double cpuSeconds) {
        const auto second = static_cast<std::size_t>(seconds);
        if (bytesPerSecond.size() <= second) bytesPerSecond.resize(second + 1);
        bytesPerSecond[second] += static_cast<double>(size);
        bytes += static_cast<double>(size);
        cpu += cpuSeconds;
        ++samples;
        sent += size > 0;
    }
};

// The sample and its modelled time in seconds since the cycle's start.
using Encode = std::function<std::size_t(const machine::VideoMemory&, double seconds)>;

void RunPass(benchmark::State& state, const std::function<Encode()>& makeEncoder, int hertz) {
    for (auto _ : state) {
        Encode encode = makeEncoder();
        Figures figures;
        platform::HeadlessOptions options;
        options.timeOfDay = 43200;
        options.keys = "\r";
        options.keyAtPoll = kPollsPerPass + 1;
        std::string output;
        options.output = &output;
        std::uint64_t copies = 0;
        SampledPass pass(options, hertz, [&](const machine::VideoMemory& video, double seconds) {
            const double before = ThreadCpuSeconds();
            const std::uint64_t copiesBefore = PictureCopies();
            const std::size_t bytes = encode(video, seconds);
            copies += PictureCopies() - copiesBefore;
            figures.add(bytes, seconds, ThreadCpuSeconds() - before);
        });
        RunProgram(ShowDriver, pass);
        const double perFrame = figures.cpu / static_cast<double>(std::max(1L, figures.samples));
        state.SetIterationTime(perFrame);
        // Only whole seconds count for the peak; the last one is cut short by the pass's end.
        const std::size_t whole = static_cast<std::size_t>(pass.seconds);
        const double peak = *std::max_element(figures.bytesPerSecond.begin(),
                                              figures.bytesPerSecond.begin() + std::min(whole, figures.bytesPerSecond.size()));
        state.counters["pass_s"] = pass.seconds;
        state.counters["frames"] = static_cast<double>(figures.samples);
        state.counters["sent"] = static_cast<double>(figures.sent);
        state.counters["avg_MB_per_s"] = figures.bytes / pass.seconds / 1e6;
        state.counters["peak_s_MB"] = peak / 1e6;
        state.counters["cpu_ms_per_frame"] = perFrame * 1e3;
        state.counters["core_share"] = perFrame * hertz;
        state.counters["copies_per_frame"] = static_cast<double>(copies) / static_cast<double>(std::max(1L, figures.samples));
    }
}

// A sample as the handover gives it to the terminal's presenter: copied once out of video memory
// into the next of its frames, numbered, with the frame before.
class Frames {
public:
    std::pair<const platform::Frame*, const platform::Frame*> take(const machine::VideoMemory& video) {
        std::swap(now_, before_);
        now_->copyFrom(video);
        now_->serial = ++serial_;
        return {now_.get(), serial_ > 1 ? before_.get() : nullptr};
    }

private:
    std::unique_ptr<platform::Frame> now_ = std::make_unique<platform::Frame>(),
                                     before_ = std::make_unique<platform::Frame>();
    std::uint64_t serial_ = 0;
};

Encode HalfBlocks(int columns, int rows, platform::ColourDepth depth) {
    auto shown = std::make_shared<platform::CellGrid>();
    auto frames = std::make_shared<Frames>();
    return [=](const machine::VideoMemory& video, double) {
        platform::CellGrid now = platform::MakeCellGrid(*frames->take(video).first, columns, rows);
        const std::size_t bytes = platform::CellUpdate(*shown, now, depth).size();
        *shown = std::move(now);
        return bytes;
    };
}

// Within the budget the terminal screen keeps: images wait for it, and none are made meanwhile.
Encode Sixel(platform::TerminalPixels terminal) {
    auto picture = std::make_shared<platform::SixelPicture>();
    auto frames = std::make_shared<Frames>();
    auto budget = std::make_shared<platform::ByteBudget>(platform::kSixelBytesPerSecond, platform::kSixelBurst);
    auto waiting = std::make_shared<std::size_t>(0);
    return [=](const machine::VideoMemory& video, double seconds) -> std::size_t {
        const machine::SteadyTime now{std::chrono::duration_cast<machine::SteadyTime::duration>(
            std::chrono::duration<double>(seconds + 1))};
        const auto [frame, before] = frames->take(video);
        if (*waiting == 0) *waiting = picture->update(*frame, before ? &frame->damage : nullptr, terminal).size();
        if (!budget->allows(*waiting, now)) return 0;
        budget->spent(*waiting);
        return std::exchange(*waiting, 0);
    };
}

void BM_TerminalPass(benchmark::State& state, std::function<Encode()> encoder, int hertz = 30) {
    RunPass(state, encoder, hertz);
}

BENCHMARK_CAPTURE(BM_TerminalPass, half_blocks/truecolour,
                  [] { return HalfBlocks(160, 60, platform::ColourDepth::TrueColour); })
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalPass, half_blocks/256, [] { return HalfBlocks(160, 60, platform::ColourDepth::Ansi256); })
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalPass, half_blocks/80x25,
                  [] { return HalfBlocks(80, 25, platform::ColourDepth::TrueColour); })
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
// The terminal screen leaves the last two rows free: the block is two rows short.
BENCHMARK_CAPTURE(BM_TerminalPass, sixel, [] { return Sixel({160, 58, 8, 17}); })
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalPass, sixel/20Hz, [] { return Sixel({160, 58, 8, 17}); }, 20)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalPass, sixel/8x16, [] { return Sixel({160, 58, 8, 16}); })
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalPass, sixel/80x30, [] { return Sixel({80, 28, 8, 16}); })
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The presenter's own way over a recorded pass, a frame every 30th of a modelled second: each
// frame filled from the services' damage, and only the cells or the sixel cells under it sampled
// again and sent. Counters: the bytes a second at that rate; the benchmark's time is the CPU
// time of a frame's sampling and encoding (times 30: the share of a core).
const tools::CycleRecording& TerminalPass() {
    static const tools::CycleRecording pass =
        tools::CycleRecording::Record(ShowDriver, 5s, 17600ms, machine::Nanoseconds{33'333'333});
    return pass;
}

using Present = std::function<std::size_t(const platform::Frame&, const machine::Damage* changed)>;

void RunRecorded(benchmark::State& state, const std::function<Present()>& make) {
    const tools::CycleRecording& pass = TerminalPass();
    auto video = std::make_unique<machine::VideoMemory>();
    auto frame = std::make_unique<platform::Frame>();
    platform::FrameFiller filler;
    Present present = make();
    std::size_t next = 0;
    double bytes = 0, frames = 0;
    for (auto _ : state) {
        pass.apply(next, *video);
        filler.fill(*frame, *video);
        const double before = ThreadCpuSeconds();
        bytes += static_cast<double>(present(*frame, next == 0 ? nullptr : &frame->damage));
        state.SetIterationTime(ThreadCpuSeconds() - before);
        ++frames;
        next = (next + 1) % pass.size();
    }
    state.counters["frames_in_pass"] = static_cast<double>(pass.size());
    state.counters["avg_MB_per_s"] = bytes / frames * 30 / 1e6;
}

void BM_TerminalRecorded(benchmark::State& state, std::function<Present()> make) { RunRecorded(state, make); }

BENCHMARK_CAPTURE(BM_TerminalRecorded, half_blocks/truecolour, [] {
    auto cells = std::make_shared<platform::CellPicture>();
    auto shown = std::make_shared<platform::CellGrid>();
    return Present([=](const platform::Frame& frame, const machine::Damage* changed) {
        platform::CellGrid now = cells->update(frame, changed, 160, 60);
        const std::size_t bytes = platform::CellUpdate(*shown, now, platform::ColourDepth::TrueColour).size();
        *shown = std::move(now);
        return bytes;
    });
})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalRecorded, sixel/8x16, [] {
    auto picture = std::make_shared<platform::SixelPicture>();
    return Present([=](const platform::Frame& frame, const machine::Damage* changed) {
        return picture->update(frame, changed, {160, 58, 8, 16}).size();
    });
})->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavik::bench
