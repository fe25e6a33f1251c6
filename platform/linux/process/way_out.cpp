#include "platform/linux/process/way_out.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/process/signals.h"
#include "platform/linux/process/write_all.h"

namespace tavik::platform {
namespace {

std::atomic<bool> claimed{false};

constexpr std::string_view kLostDisplayLine = "tavik: lost the connection to the display\n";

}  // namespace

void End(const Ending& ending, EndBy by, void (*putBack)(void*), void* context) {
    if (claimed.exchange(true, std::memory_order_acq_rel) && by != EndBy::Crash) Park();
    // Every writer has only the end's time from now on: none waits for a terminal that has
    // stopped reading.
    SignalTraps::StartEndingForAll();
    if (by == EndBy::Run && putBack) putBack(context);
    // Also after the run's own putting back: what a crash meanwhile would have written.
    SignalTraps::PutTerminalBack();
    if (!ending.line.empty()) {
        if (by == EndBy::Crash) {
            [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, ending.line.data(), ending.line.size());
        } else {
            WriteAll(STDERR_FILENO, ending.line);
        }
    }
    if (by != EndBy::Crash) std::fflush(nullptr);
    if (ending.signal != 0) SignalTraps::DieNowOf(ending.signal);
    std::_Exit(ending.code);
}

bool EndIsClaimed() { return claimed.load(std::memory_order_acquire); }

void Park() {
    for (;;) ::pause();
}

void EndForLostDisplay() { End(ExitWith(kLostDisplayExit, kLostDisplayLine), EndBy::Sudden); }

WayOut::WayOut(SignalTraps& signals, bool signalsExitCleanly)
    : signals_(signals), signalsExitCleanly_(signalsExitCleanly), thread_([this] { watch(); }) {}

WayOut::~WayOut() {
    {
        const std::lock_guard lock(mutex_);
        over_ = true;
    }
    signals_.startEnding();
    if (thread_.joinable()) thread_.join();
}

Ending WayOut::forSignal(int signal) const {
    return signalsExitCleanly_ ? Ending{} : DeathBy(signal);
}

void WayOut::begin(const Ending& ending) {
    {
        const std::lock_guard lock(mutex_);
        if (!begun_) asked_ = ending;
        begun_ = true;
    }
    signals_.startEnding();
}

Ending WayOut::asked() const {
    const std::lock_guard lock(mutex_);
    if (begun_) return asked_;
    const int signal = signals_.endRequest();
    return signal != 0 ? forSignal(signal) : Ending{};
}

void WayOut::watch() {
    SignalTraps::GiveThreadAnAlternateStack();
    // The asking signals are the show's thread's, to break its blocking reads; not this one's.
    const sigset_t asking = AskingSignals();
    ::pthread_sigmask(SIG_BLOCK, &asking, nullptr);
    pollfd end{signals_.endFd(), POLLIN, 0};
    while (::poll(&end, 1, -1) < 0 && errno == EINTR) {
    }
    {
        const std::lock_guard lock(mutex_);
        if (over_) return;
    }
    // A deadline from the request on: whatever holds the end up, the display most likely.
    std::this_thread::sleep_for(kDeadline);
    End(asked(), EndBy::Sudden);
}

}  // namespace tavik::platform
