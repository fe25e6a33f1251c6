/*
 * Turns signals into state the program can poll: the handlers store a count or a signal number in
 * atomics and write a byte to a non-blocking pipe, so that a waiting poll() returns. Crash signals
 * are dealt with on the spot: the terminal is put back and the signal raised again with its
 * default action. The state is file-wide because a handler gets nothing but the signal number.
 */
#include "platform/host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace tavik::platform {
namespace {

// The saved dispositions are matched to these lists by index, so a longer list needs larger arrays
// and new loop bounds in the constructor and Release().
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr char kResetAttributes[] = "\x1b[0m\x1b[?25h";

std::atomic<int> interrupts{0};
std::atomic<int> endSignal{0};
int wakePipe[2] = {-1, -1};
struct sigaction savedEnd[3];
struct sigaction savedInterrupt;
struct sigaction savedCrash[5];
struct sigaction savedPipe;
// Read by the crash handler: the settings are written before the descriptor is published.
std::atomic<int> crashTerminal{-1};
termios crashSettings;
bool interruptTrapped = false;

// Runs inside handlers, which may interrupt code about to read errno, hence the saving. A full
// pipe makes the write fail harmlessly, as it is readable already.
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

// Only async-signal-safe calls: the process may be in any state.
void OnCrash(int signal) {
    const int fd = crashTerminal.load(std::memory_order_acquire);
    if (fd >= 0) {
        [[maybe_unused]] ssize_t n = ::write(fd, kResetAttributes, sizeof kResetAttributes - 1);
        ::tcsetattr(fd, TCSANOW, &crashSettings);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // Blocked until the handler returns; then the default action, a core dump included.
    ::raise(signal);
}

void Trap(int signal, void (*handler)(int), struct sigaction* saved) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read returns, and the end is noticed
    ::sigaction(signal, &action, saved);
}

void InterruptIsKey(bool on) {
    // Trapping twice would save OnInterrupt itself as the disposition to go back to.
    if (on == interruptTrapped) return;
    if (on) {
        Trap(SIGINT, OnInterrupt, &savedInterrupt);
    } else {
        ::sigaction(SIGINT, &savedInterrupt, nullptr);
    }
    interruptTrapped = on;
}

void Release() {
    // A closed pipe marks the work as done, so a second call does nothing. The handlers go before
    // the pipe, or a late signal could write to a closed descriptor.
    if (wakePipe[0] < 0) return;
    InterruptIsKey(false);
    for (int i = 0; i < 3; ++i) ::sigaction(kEndSignals[i], &savedEnd[i], nullptr);
    for (int i = 0; i < 5; ++i) ::sigaction(kCrashSignals[i], &savedCrash[i], nullptr);
    ::sigaction(SIGPIPE, &savedPipe, nullptr);
    crashTerminal.store(-1, std::memory_order_release);
    for (int& fd : wakePipe) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

SignalTraps::SignalTraps() {
    // The pipe comes first, because a handler may run as soon as its trap is set.
    if (::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) std::abort();
    for (int i = 0; i < 3; ++i) Trap(kEndSignals[i], OnEnd, &savedEnd[i]);
    for (int i = 0; i < 5; ++i) Trap(kCrashSignals[i], OnCrash, &savedCrash[i]);
    Trap(SIGPIPE, SIG_IGN, &savedPipe);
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

void SignalTraps::restoreOnCrash(int terminalFd, const termios& settings) {
    // Withdrawn while the settings are copied, so that a crash in between skips the terminal
    // instead of applying half-written ones.
    crashTerminal.store(-1, std::memory_order_release);
    crashSettings = settings;
    crashTerminal.store(terminalFd, std::memory_order_release);
}

void SignalTraps::forgetTerminal() { crashTerminal.store(-1, std::memory_order_release); }

void SignalTraps::dieOf(int signal) {
    Release();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    // Reached when raise() did not kill, for instance with the signal blocked; SIGTERM, 15, then
    // gives exit code 143.
    std::_Exit(128 + signal);
}

}  // namespace tavik::platform
