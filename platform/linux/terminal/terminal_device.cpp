#include "platform/linux/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <utility>

#include "platform/linux/process/descriptor_room.h"
#include "platform/linux/process/start_failure.h"
#include "platform/linux/process/signals.h"
#include "platform/linux/process/write_all.h"

namespace tavik::platform {
namespace {

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

// SIGTTOU held for a scope, as shells do to set the terminal from the background.
class TtyOutputHeld {
public:
    TtyOutputHeld() {
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        ::pthread_sigmask(SIG_BLOCK, &ttou, &before_);
    }
    ~TtyOutputHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    TtyOutputHeld(const TtyOutputHeld&) = delete;
    TtyOutputHeld& operator=(const TtyOutputHeld&) = delete;

private:
    sigset_t before_;
};

// The settings put and read back, again when a signal broke the call or they did not take.
bool Apply(int fd, const termios& settings) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        termios now{};
        if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (::tcgetattr(fd, &now) == 0 && now.c_iflag == settings.c_iflag && now.c_lflag == settings.c_lflag &&
            std::equal(std::begin(now.c_cc), std::end(now.c_cc), std::begin(settings.c_cc))) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::OpenControlling(const TerminalFacts& facts) {
    // Our own open file, so that it can be non-blocking without changing the shell's.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && OutOfDescriptors(errno)) throw StartFailure(CauseOf(errno));
    if (fd >= 0) {
        termios probe{};
        if (::tcgetattr(fd, &probe) == 0) {
            return std::unique_ptr<TerminalDevice>(new TerminalDevice(fd, true, facts));
        }
        ::close(fd);
    }
    if (::isatty(STDOUT_FILENO) != 1) return nullptr;
    // Opened again rather than duplicated: the same terminal, in an open file of our own.
    int out = ::open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (out < 0 && OutOfDescriptors(errno)) throw StartFailure(CauseOf(errno));
    if (out < 0) out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (out < 0) {
        if (OutOfDescriptors(errno)) throw StartFailure(CauseOf(errno));
        return nullptr;
    }
    return std::unique_ptr<TerminalDevice>(new TerminalDevice(out, false, facts));
}

TerminalDevice::~TerminalDevice() {
    restore();
    ::close(fd_);
}

bool TerminalDevice::inForeground() const { return ::tcgetpgrp(fd_) == ::getpgrp(); }

int TerminalDevice::keyFd() const { return controlling_ && inForeground() ? fd_ : -1; }

TerminalSize TerminalDevice::size() const {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0) return {0, 0, 0, 0};
    return {ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
}

void TerminalDevice::readBy(TerminalInput* reader) {
    const std::lock_guard lock(inputMutex_);
    reader_ = reader;
}

void TerminalDevice::statusAnswered(std::uint64_t total) {
    statusAnswers_.store(total, std::memory_order_release);
    const std::lock_guard lock(answerMutex_);
    if (onAnswer_) onAnswer_();
}

void TerminalDevice::answeredLate(std::string_view answers) {
    const std::lock_guard lock(answerMutex_);
    lateAnswers_ += answers;
    if (onAnswer_) onAnswer_();
}

bool TerminalDevice::takeLateAnswers() {
    std::string late;
    {
        const std::lock_guard lock(answerMutex_);
        late = std::exchange(lateAnswers_, {});
    }
    if (late.empty() || !facts_.asked) return false;
    const TerminalFacts before = facts_;
    facts_ = WithLateAnswers(facts_, late);
    return facts_ != before;
}

void TerminalDevice::onStatusAnswer(std::function<void()> onAnswer) {
    const std::lock_guard lock(answerMutex_);
    onAnswer_ = std::move(onAnswer);
}

void TerminalDevice::askOnce() {
    if (facts_.asked) return;
    // A terminal on the far side of a slow link still answers in this time; a later answer
    // is no key.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    TerminalInput* reader;
    {
        const std::lock_guard lock(inputMutex_);
        reader = reader_;
    }
    if (reader) {
        std::string typed;
        facts_ = ProbeAnswers(facts_, reader->collect(kTerminalQueries, end, AnswersComplete), typed);
        reader->give(typed);
        return;
    }
    write(kTerminalQueries);
    const std::lock_guard lock(inputMutex_);
    std::string input;
    while (keyFd() >= 0 && !AnswersComplete(input)) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            if (errno == EINTR) continue;
            break;
        }
        char buffer[256];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) break;
        input.append(buffer, static_cast<std::size_t>(n));
    }
    std::string typed;
    facts_ = ProbeAnswers(facts_, input, typed);
    typedAhead_ += typed;
}

bool TerminalDevice::isSameTerminal(int otherFd) const {
    // /dev/tty has device numbers of its own: the controlling terminal is known by its session.
    if (controlling_) {
        const pid_t session = ::tcgetsid(otherFd);
        return session != -1 && session == ::tcgetsid(fd_);
    }
    struct stat mine{}, other{};
    if (::fstat(fd_, &mine) != 0 || ::fstat(otherFd, &other) != 0) return false;
    return S_ISCHR(other.st_mode) && mine.st_rdev == other.st_rdev;
}

void TerminalDevice::write(std::string_view bytes) { WriteAll(fd_, bytes); }

std::string TerminalDevice::readAvailable(bool* ended) {
    const std::lock_guard lock(inputMutex_);
    std::string bytes = std::move(typedAhead_);
    typedAhead_.clear();
    if (keyFd() >= 0) bytes += readNow(ended);
    return bytes;
}

std::string TerminalDevice::readNow(bool* ended) {
    std::string bytes;
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        char buffer[256];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        // Raw mode's reads give at least a byte: none is the end (a hangup).
        if (n == 0 && ended) *ended = true;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

void TerminalDevice::discardInput() {
    const std::lock_guard lock(inputMutex_);
    // In the background what was typed is the shell's.
    if (keyFd() >= 0) {
        ::tcflush(fd_, TCIFLUSH);
        typedAhead_.clear();
    }
}

void TerminalDevice::guardWith(SignalTraps& signals, std::string_view reset) {
    signals_ = &signals;
    reset_ = reset;
    if (raw_) signals_->restoreOnCrash(fd_, found_, reset_);
}

void TerminalDevice::cursorAtLineStart(bool yes) {
    if (signals_) signals_->crashEndsLine(!yes);
}

void TerminalDevice::takeOver() {
    if (restored_ || !controlling_ || !inForeground()) return;
    // Still raw after a stop it could not see (SIGSTOP): the settings again, in case the shell
    // changed them meanwhile; what was found stays what is given back.
    if (raw_) {
        ::tcsetattr(fd_, TCSANOW, &rawSettings_);
        return;
    }
    termios now{};
    if (::tcgetattr(fd_, &now) != 0) return;
    // Keys one by one and unechoed; Ctrl+C still signals, so that it can become a key; Ctrl+Z,
    // Ctrl+S and Ctrl+Q are keys too. Output processing stays as the user had it.
    termios raw = now;
    raw.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    found_ = now;
    rawSettings_ = raw;
    if (signals_) signals_->restoreOnCrash(fd_, found_, reset_);
    // Not held: moved to the background meanwhile, the process stops here as it should, and
    // takes the terminal again when continued.
    raw_ = ::tcsetattr(fd_, TCSANOW, &raw) == 0;
    // The cooked terminal turned an Enter typed ahead into a line feed, which raw is Ctrl+Enter.
    if (raw_ && (now.c_lflag & ICANON) && (now.c_iflag & ICRNL) && !(now.c_iflag & (IGNCR | INLCR))) {
        std::unique_lock lock(inputMutex_);
        std::string typed = readNow();
        std::replace(typed.begin(), typed.end(), '\n', '\r');
        if (TerminalInput* reader = reader_) {
            lock.unlock();  // the reader's lock is never taken inside this one
            reader->give(typed);
        } else {
            typedAhead_ += typed;
        }
    }
}

void TerminalDevice::giveBack(std::string_view lastBytes) {
    TtyOutputHeld held;
    write(lastBytes);
    if (!raw_) return;
    raw_ = false;
    // TCSANOW keeps what was typed ahead for the shell.
    Apply(fd_, found_);
    if (signals_) signals_->forgetTerminal();
}

void TerminalDevice::restore(std::string_view lastBytes) {
    if (restored_) return;
    giveBack(lastBytes);
    restored_ = true;
}

}  // namespace tavik::platform
