// A million items of the pattern cycle in a row leave memory use flat: the heap blocks alive and
// the resident size when the cycle has drawn 70,000 items (two passes: every drawing path and the
// screen's pages in use) and again 1,000,000 items later, and the allocations a run makes
// for those million items (two runs, ended 1,000,000 polls apart).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/headless/headless_backend.h"
#include "runtime/program.h"
#include "runtime/service_hooks.h"
#include "show/driver.h"

namespace {

std::atomic<long> allocations{0}, frees{0};

// Read without the C library's streams, which would allocate while being measured.
long ResidentKiB() {
    char text[128] = {};
    const int fd = ::open("/proc/self/statm", O_RDONLY);
    if (fd < 0) return 0;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    long pages = 0, resident = 0;
    if (n <= 0 || std::sscanf(text, "%ld %ld", &pages, &resident) != 2) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

constexpr long kFirst = 70'000, kMillion = 1'000'000;

// The show until the poll `lastPoll` finds a key; `atPoll` is called at every poll.
void RunCycleUntil(long lastPoll, const std::function<void(long poll)>& atPoll) {
    tavik::platform::HeadlessOptions options;
    options.timeOfDay = 43200;
    options.keys = "\r";
    options.keyAtPoll = lastPoll;
    std::string output;
    options.output = &output;
    tavik::platform::HeadlessBackend backend(options);
    tavik::ServiceHooks hooks;
    if (atPoll) {
        hooks.trace = [&](std::string_view line) {
            if (line.rfind("PollKey", 0) == 0) atPoll(backend.polls());
        };
    }
    tavik::SetServiceHooks(std::move(hooks));
    tavik::RunProgram(tavik::ShowDriver, backend);
    tavik::SetServiceHooks({});
}

void BM_MillionItemsMemory(benchmark::State& state) {
    long liveAtFirst = 0, liveAtLast = 0, rssAtFirst = 0, rssAtLast = 0;
    long allocationsShort = 0, allocationsLong = 0;
    ResidentKiB();  // its own first use faults in pages of the C library
    for (auto _ : state) {
        // Traced, to look at the moments; the trace's own strings come and go within each call.
        RunCycleUntil(kFirst + kMillion + 1, [&](long poll) {
            if (poll == kFirst) liveAtFirst = allocations - frees, rssAtFirst = ResidentKiB();
            if (poll == kFirst + kMillion) liveAtLast = allocations - frees, rssAtLast = ResidentKiB();
        });
        long before = allocations;
        RunCycleUntil(kFirst, {});
        allocationsShort = allocations - before;
        before = allocations;
        RunCycleUntil(kFirst + kMillion, {});
        allocationsLong = allocations - before;
    }
    state.counters["live_block_growth"] = static_cast<double>(liveAtLast - liveAtFirst);
    state.counters["rss_growth_KiB"] = static_cast<double>(rssAtLast - rssAtFirst);
    state.counters["allocations_per_million_items"] = static_cast<double>(allocationsLong - allocationsShort);
}
BENCHMARK(BM_MillionItemsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Counted allocations, for the figures above.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p) ++frees;
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
