#include "platform/host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace tavik::platform {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

std::atomic<int> interrupts{0};
std::atomic<int> endSignal{0};
int wakePipe[2] = {-1, -1};
struct sigaction savedEnd[3];
struct sigaction savedInterrupt;
bool interruptTrapped = false;

void Wake() {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakePipe[1], &byte, 1);
    errno = saved;
}

void OnInterrupt(int) {
    interrupts.fetch_add(1, std::memory_order_relaxed);
    Wake();
}

void OnEnd(int signal) {
    endSignal.store(signal, std::memory_order_relaxed);
    Wake();
}

void Trap(int signal, void (*handler)(int), struct sigaction* saved) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read returns, and the end is noticed
    ::sigaction(signal, &action, saved);
}

void InterruptIsKey(bool on) {
    if (on == interruptTrapped) return;
    if (on) {
        Trap(SIGINT, OnInterrupt, &savedInterrupt);
    } else {
        ::sigaction(SIGINT, &savedInterrupt, nullptr);
    }
    interruptTrapped = on;
}

void Release() {
    if (wakePipe[0] < 0) return;
    InterruptIsKey(false);
    for (int i = 0; i < 3; ++i) ::sigaction(kEndSignals[i], &savedEnd[i], nullptr);
    for (int& fd : wakePipe) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

SignalTraps::SignalTraps() {
    if (::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) std::abort();
    for (int i = 0; i < 3; ++i) Trap(kEndSignals[i], OnEnd, &savedEnd[i]);
}

SignalTraps::~SignalTraps() { Release(); }

void SignalTraps::interruptIsKey(bool on) { InterruptIsKey(on); }

int SignalTraps::takeInterrupts() { return interrupts.exchange(0, std::memory_order_relaxed); }

int SignalTraps::endRequest() const { return endSignal.load(std::memory_order_relaxed); }

int SignalTraps::wakeFd() const { return wakePipe[0]; }

void SignalTraps::drainWake() {
    char buffer[64];
    while (wakePipe[0] >= 0 && ::read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
}

void SignalTraps::dieOf(int signal) {
    Release();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace tavik::platform
