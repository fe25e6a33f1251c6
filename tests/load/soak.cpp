// tavik-soak: the show on the headless machine, unpaced, for many passes of the pattern cycle,
// then a key. Run by hand; prints what it saw and exits 1 when a check fails.
//
//   tavik-soak [PASSES] [--time S]      (1000 passes, 43200.5 s by default)
//
// Checks: every pass polls the same number of times, the trace up to the end of the first
// pass equals that of a run left after one pass (the reference), the key at the end still
// ends the show with the farewell and exit code 0. Prints the resident size as it goes.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "runtime/program.h"
#include "runtime/service_hooks.h"
#include "show/driver.h"

namespace {

using tavik::platform::HeadlessBackend;

constexpr long kPollsPerPass = 10900 + 3000 + 4 * 3000 + 1000 + 5000 + 2000;

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool IsPoll(std::string_view line) { return line.rfind("PollKey", 0) == 0; }

struct Run {
    std::vector<std::string> firstPass;  // every trace line up to the last poll of pass 1
    std::vector<long> pollsPerPass;
    std::string lastPoll;
    int exitCode = -1;
    std::string firstTextRow;
};

// The show with the key arriving at the first poll after `passes` passes.
Run RunShow(double time, long passes, bool report) {
    Run run;
    HeadlessBackend backend({.timeOfDay = time, .keys = "\r", .keyAtPoll = passes * kPollsPerPass + 1});
    long polls = 0, pollsAtPassStart = 0, pass = 0;
    const auto start = std::chrono::steady_clock::now();
    tavik::ServiceHooks hooks;
    hooks.trace = [&](std::string_view line) {
        if (polls < kPollsPerPass) run.firstPass.emplace_back(line);
        if (!IsPoll(line)) return;
        run.lastPoll = line;
        if (++polls % kPollsPerPass != 0) return;
        run.pollsPerPass.push_back(polls - pollsAtPassStart);
        pollsAtPassStart = polls;
        ++pass;
        if (report && (pass == 1 || pass % 100 == 0)) {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("pass %5ld  %7.1f s  resident %6ld KiB\n", pass, s, ResidentKiB());
            std::fflush(stdout);
        }
    };
    tavik::SetServiceHooks(std::move(hooks));
    run.exitCode = tavik::RunProgram(tavik::ShowDriver, backend);
    tavik::SetServiceHooks({});
    for (int c = 1; c <= 80; ++c) run.firstTextRow += static_cast<char>(backend.video().cell(1, c).ch);
    return run;
}

bool Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    long passes = 1000;
    double time = 43200.5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--time" && i + 1 < argc) time = std::atof(argv[++i]);
        else if (std::atol(a.c_str()) > 0) passes = std::atol(a.c_str());
        else return std::fprintf(stderr, "usage: tavik-soak [PASSES] [--time S]\n"), 2;
    }

    const Run reference = RunShow(time, 1, false);
    std::printf("soak: %ld passes from time %.2f, unpaced, resident at start %ld KiB\n", passes, time,
                ResidentKiB());
    const auto start = std::chrono::steady_clock::now();
    const Run soak = RunShow(time, passes, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld passes in %.1f s, peak resident %ld KiB\n", passes, seconds, PeakResidentKiB());

    bool ok = Check(soak.pollsPerPass.size() == static_cast<std::size_t>(passes), "the number of passes");
    bool even = true;
    for (long n : soak.pollsPerPass) even = even && n == kPollsPerPass;
    ok &= Check(even, "every pass polls 33900 times");
    ok &= Check(!soak.firstPass.empty() && soak.firstPass == reference.firstPass,
                "first pass traced as the reference run");
    ok &= Check(soak.lastPoll == "PollKey -> \" \"", "the key at the end is taken");
    ok &= Check(soak.exitCode == 0 && soak.firstTextRow.rfind("Thanks For using my Screen Saver!", 0) == 0,
                "the farewell follows and the exit code is 0");
    return ok ? 0 : 1;
}
