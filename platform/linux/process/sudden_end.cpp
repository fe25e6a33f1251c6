#include "platform/linux/process/sudden_end.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/linux/process/signals.h"

namespace tavik::platform {
namespace {

std::atomic<bool> claimed{false};

[[noreturn]] void ParkForever() {
    for (;;) ::pause();
}

}  // namespace

bool ClaimTheEnd() { return !claimed.exchange(true, std::memory_order_acq_rel); }

bool EndIsClaimed() { return claimed.load(std::memory_order_acquire); }

void EndForLostDisplay() {
    if (!ClaimTheEnd()) ParkForever();
    SignalTraps::PutTerminalBack();
    constexpr char kLine[] = "tavik: lost the connection to the display\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    std::_Exit(kLostDisplayExit);
}

EndDeadline::EndDeadline(SignalTraps& signals, bool signalsExitCleanly)
    : signals_(signals), signalsExitCleanly_(signalsExitCleanly), thread_([this] { watch(); }) {}

EndDeadline::~EndDeadline() {
    // Only at the end of a test: the process ends otherwise while the thread waits.
    arm(-1);
    if (thread_.joinable()) thread_.join();
}

void EndDeadline::arm(int code) {
    code_.store(code, std::memory_order_relaxed);
    signals_.startEnding();
}

void EndDeadline::watch() {
    SignalTraps::GiveThreadAnAlternateStack();
    // The asking signals are the show's thread's, to break its blocking reads; not this one's.
    sigset_t asking;
    sigemptyset(&asking);
    for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) sigaddset(&asking, signal);
    ::pthread_sigmask(SIG_BLOCK, &asking, nullptr);
    pollfd end{signals_.endFd(), POLLIN, 0};
    while (::poll(&end, 1, -1) < 0 && errno == EINTR) {
    }
    if (code_.load(std::memory_order_relaxed) < 0) return;
    // A deadline from the request on: whatever holds the way out, the display most likely.
    std::this_thread::sleep_for(kEndDeadline);
    if (!ClaimTheEnd()) ParkForever();
    SignalTraps::PutTerminalBack();
    if (const int signal = signals_.endRequest(); signal != 0 && !signalsExitCleanly_) {
        ::pthread_sigmask(SIG_UNBLOCK, &asking, nullptr);
        SignalTraps::DieNowOf(signal);
    }
    std::_Exit(code_.load(std::memory_order_relaxed));
}

}  // namespace tavik::platform
