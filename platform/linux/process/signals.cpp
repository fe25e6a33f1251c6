#include "platform/linux/process/signals.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/linux/process/descriptor_room.h"
#include "platform/linux/process/start_failure.h"
#include "platform/linux/process/way_out.h"

namespace tavik::platform {
namespace {

struct Entry {
    int signal;
    SignalRole role;
};

// SIGPIPE, SIGKILL, SIGSTOP, SIGTTIN, SIGTTOU and the signals that do nothing by default are
// left out: Untouched. SIGPIPE is ignored apart from the table.
constexpr Entry kTable[] = {
    {SIGHUP, SignalRole::End},     {SIGINT, SignalRole::End},     {SIGQUIT, SignalRole::End},
    {SIGTERM, SignalRole::End},    {SIGUSR1, SignalRole::End},    {SIGUSR2, SignalRole::End},
    {SIGALRM, SignalRole::End},    {SIGVTALRM, SignalRole::End},  {SIGPROF, SignalRole::End},
    {SIGXCPU, SignalRole::End},    {SIGXFSZ, SignalRole::End},    {SIGIO, SignalRole::End},
    {SIGPWR, SignalRole::End},     {SIGSTKFLT, SignalRole::End},  {SIGSEGV, SignalRole::Crash},
    {SIGBUS, SignalRole::Crash},   {SIGFPE, SignalRole::Crash},   {SIGILL, SignalRole::Crash},
    {SIGABRT, SignalRole::Crash},  {SIGTRAP, SignalRole::Crash},  {SIGSYS, SignalRole::Crash},
    {SIGTSTP, SignalRole::Stop},   {SIGCONT, SignalRole::Continue},
};

// Big enough for the crash handler, which calls only write, tcsetattr, sigaction and raise.
constexpr std::size_t kAlternateStack = 64 * 1024;

std::atomic<int> interrupts{0};
std::atomic<int> endSignal{0};
std::atomic<bool> stopAsked{false};
std::atomic<bool> continued{false};
// Eventfds, one descriptor each where the limit may be a handful.
int wakeEvent = -1;
int endEvent = -1;  // never drained
struct sigaction saved[NSIG];
bool changed[NSIG];
bool ignoredAtStart[NSIG];
bool interruptTrapped = false;

// Read by the crash handler: the settings and bytes are written before the descriptor is
// published.
std::atomic<int> crashTerminal{-1};
termios crashSettings;
char crashBytes[64];
std::size_t crashLength = 0;
std::atomic<bool> crashLineEnd{false};
std::atomic<bool> crashErase{false};

void Signal(int event) {
    const int saved = errno;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(event, &one, sizeof one);
    errno = saved;
}

void Wake() { Signal(wakeEvent); }

void OnInterrupt(int) {
    interrupts.fetch_add(1, std::memory_order_relaxed);
    Wake();
}

void OnEnd(int signal) {
    int none = 0;
    endSignal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
    Wake();
    Signal(endEvent);
}

void OnStop(int) {
    stopAsked.store(true, std::memory_order_relaxed);
    Wake();
}

void OnContinue(int) {
    continued.store(true, std::memory_order_relaxed);
    Wake();
}

// A terminal that has stopped reading has no room: what it has not taken is thrown away for
// the bytes that put it back. Async-signal-safe.
void WriteOrMakeRoom(int fd, const char* bytes, std::size_t length) {
    if (length == 0) return;
    if (::write(fd, bytes, length) >= 0 || errno != EAGAIN) return;
    ::tcflush(fd, TCOFLUSH);
    [[maybe_unused]] const ssize_t n = ::write(fd, bytes, length);
}

// The process may be in any state: the way out's crash path is async-signal-safe. SIGTTOU is
// blocked while this runs, so that a run in the background is not stopped by putting the
// terminal back.
void OnCrash(int signal) { End(DeathBy(signal), EndBy::Crash); }

void Trap(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read returns, and the request is noticed.
    action.sa_flags = 0;
    if (handler == OnCrash) {
        sigaddset(&action.sa_mask, SIGTTOU);
        action.sa_flags = SA_ONSTACK;
    }
    struct sigaction* keep = changed[signal] ? nullptr : &saved[signal];
    if (::sigaction(signal, &action, keep) == 0) changed[signal] = true;
}

void Untrap(int signal) {
    if (!changed[signal]) return;
    ::sigaction(signal, &saved[signal], nullptr);
    changed[signal] = false;
}

bool IgnoredNow(int signal) {
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

void (*HandlerFor(SignalRole role))(int) {
    switch (role) {
        case SignalRole::End: return OnEnd;
        case SignalRole::Crash: return OnCrash;
        case SignalRole::Stop: return OnStop;
        case SignalRole::Continue: return OnContinue;
        case SignalRole::Untouched: break;
    }
    return nullptr;
}

void InterruptIsKey(bool on) {
    if (on == interruptTrapped || ignoredAtStart[SIGINT]) return;
    Trap(SIGINT, on ? OnInterrupt : OnEnd);
    interruptTrapped = on;
}

void UntrapAll() {
    crashTerminal.store(-1, std::memory_order_release);
    for (int signal = 1; signal < NSIG; ++signal) Untrap(signal);
    interruptTrapped = false;
}

void Release() {
    if (wakeEvent < 0) return;
    UntrapAll();
    for (int* event : {&wakeEvent, &endEvent}) {
        if (*event >= 0) ::close(*event);
        *event = -1;
    }
}

}  // namespace

sigset_t AskingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) sigaddset(&set, signal);
    return set;
}

SignalRole RoleOf(int signal) {
    if (signal >= SIGRTMIN && signal <= SIGRTMAX) return SignalRole::End;
    const auto* entry = std::find_if(std::begin(kTable), std::end(kTable),
                                     [signal](const Entry& e) { return e.signal == signal; });
    return entry == std::end(kTable) ? SignalRole::Untouched : entry->role;
}

void SignalTraps::GiveThreadAnAlternateStack() {
    stack_t now{};
    if (::sigaltstack(nullptr, &now) == 0 && !(now.ss_flags & SS_DISABLE)) return;  // has one
    const std::size_t size = std::max<std::size_t>(kAlternateStack, SIGSTKSZ);
    // Kept for the thread's life: a crash may come at any moment of it.
    stack_t stack{};
    stack.ss_sp = std::malloc(size);
    stack.ss_size = size;
    if (stack.ss_sp) ::sigaltstack(&stack, nullptr);
}

SignalTraps::SignalTraps() {
    wakeEvent = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeEvent < 0) throw StartFailure(CauseOf(errno));
    endEvent = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (endEvent < 0) {
        const int error = errno;
        Release();
        throw StartFailure(CauseOf(error));
    }
    GiveThreadAnAlternateStack();
    for (int signal = 1; signal < NSIG; ++signal) {
        const SignalRole role = RoleOf(signal);
        ignoredAtStart[signal] = IgnoredNow(signal);
        // What the parent chose to ignore (nohup, a shell's background job) stays ignored,
        // but a crash cannot be ignored.
        if (role == SignalRole::Untouched || (ignoredAtStart[signal] && role != SignalRole::Crash)) continue;
        Trap(signal, HandlerFor(role));
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGPIPE, &ignore, &saved[SIGPIPE]) == 0) changed[SIGPIPE] = true;
}

SignalTraps::~SignalTraps() { Release(); }

void SignalTraps::interruptIsKey(bool on) { InterruptIsKey(on); }

int SignalTraps::takeInterrupts() { return interrupts.exchange(0, std::memory_order_relaxed); }

int SignalTraps::endRequest() const { return endSignal.load(std::memory_order_relaxed); }

bool SignalTraps::takeStopRequest() { return stopAsked.exchange(false, std::memory_order_relaxed); }

bool SignalTraps::takeContinued() { return continued.exchange(false, std::memory_order_relaxed); }

int SignalTraps::wakeFd() const { return wakeEvent; }

int SignalTraps::endFd() const { return endEvent; }

int SignalTraps::EndFdOfTheRun() { return endEvent; }

void SignalTraps::StartEndingForAll() {
    if (endEvent >= 0) Signal(endEvent);
}

void SignalTraps::drainWake() {
    std::uint64_t count = 0;
    if (wakeEvent >= 0) [[maybe_unused]] ssize_t n = ::read(wakeEvent, &count, sizeof count);
}

void SignalTraps::restoreOnCrash(int terminalFd, const termios& settings, std::string_view bytes) {
    crashTerminal.store(-1, std::memory_order_release);
    crashSettings = settings;
    crashLength = std::min(bytes.size(), sizeof crashBytes - 1);
    std::memcpy(crashBytes, bytes.data(), crashLength);
    crashTerminal.store(terminalFd, std::memory_order_release);
}

void SignalTraps::forgetTerminal() { crashTerminal.store(-1, std::memory_order_release); }

void SignalTraps::PutTerminalBack() {
    const int fd = crashTerminal.exchange(-1, std::memory_order_acquire);
    if (fd < 0) return;
    // Not stopped by SIGTTOU when in the background meanwhile.
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::pthread_sigmask(SIG_BLOCK, &ttou, &before);
    constexpr char kErase[] = "\x1b[0m\x1b[H\x1b[2J";
    const bool erase = crashErase.load(std::memory_order_relaxed);
    const int saved = errno;
    if (erase) WriteOrMakeRoom(fd, kErase, sizeof kErase - 1);
    WriteOrMakeRoom(fd, crashBytes, crashLength);
    if (!erase && crashLineEnd.load(std::memory_order_relaxed)) WriteOrMakeRoom(fd, "\r\n", 2);
    errno = saved;
    ::tcsetattr(fd, TCSANOW, &crashSettings);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void SignalTraps::crashEndsLine(bool on) { crashLineEnd.store(on, std::memory_order_relaxed); }

void SignalTraps::CrashErasesScreen(bool on) { crashErase.store(on, std::memory_order_relaxed); }

void SignalTraps::stopNow() {
    struct sigaction stop {}, ours{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, &ours);
    // The process stops here, as the shell expects of SIGTSTP, until it is continued.
    ::raise(SIGTSTP);
    ::sigaction(SIGTSTP, &ours, nullptr);
}

void SignalTraps::DieNowOf(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace tavik::platform
