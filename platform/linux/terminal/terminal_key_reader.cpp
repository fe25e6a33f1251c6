/*
 * Runs a thread that waits in poll for terminal input and turns it into keys for the queue. The
 * mutex guards the decoder, the collection buffer and the time of the last input, which that
 * thread shares with callers of collect, give and discard. While collect waits, the bytes read go
 * undecoded into its buffer; otherwise they go through decode. The thread ends when stopFd is
 * readable, the input ends or poll fails, and the destructor waits for that.
 */
#include "platform/linux/terminal/terminal_key_reader.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/linux/process/signals.h"
#include "platform/linux/process/start_failure.h"

namespace tavik::platform {
namespace {

using namespace std::chrono_literals;

// How often a run in the background looks whether it is in the foreground again: no event
// says so.
constexpr auto kBackgroundLook = 200ms;

int MillisecondsUntil(SteadyTime end) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // Rounded up so that poll does not wake just short of the deadline (0.3 ms becomes 1); a past
    // deadline gives 0, since poll takes a negative timeout as no limit.
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

}  // namespace

TerminalKeyReader::TerminalKeyReader(TerminalDevice& terminal, KeyQueue& keys,
                                     std::optional<HighByteCharacters> highBytes, int stopFd)
    : terminal_(terminal), keys_(keys), stopFd_(stopFd), decoder_(highBytes) {
    // The signals that ask the run anything are the show's thread's: blocked here from the start.
    sigset_t all, before;
    // A new thread inherits its creator's mask, so signals are blocked around the start and the
    // old mask is put back whether or not it succeeds.
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw StartFailure("no thread for the terminal's keys: " + std::string(e.code().message()));
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    terminal_.readBy(this);
}

TerminalKeyReader::~TerminalKeyReader() {
    terminal_.readBy(nullptr);
    if (thread_.joinable()) thread_.join();
}

void TerminalKeyReader::discard() {
    const std::lock_guard lock(mutex_);
    terminal_.discardInput();
    // An ESC left here could join the next byte typed and turn it into an Alt key.
    decoder_.clear();
}

std::string TerminalKeyReader::collect(std::string_view queries, SteadyTime until,
                                       bool (*complete)(std::string_view)) {
    std::unique_lock lock(mutex_);
    // Set before the queries go out, so that a quick answer is collected and not decoded. The lock
    // is let go for the write, as the reader needs it to add bytes.
    collecting_ = true;
    collection_.clear();
    lock.unlock();
    terminal_.write(queries);  // the answers may come at once
    lock.lock();
    collected_.wait_until(lock, until, [&] { return complete(collection_) || hungUp(); });
    collecting_ = false;
    return std::exchange(collection_, {});
}

void TerminalKeyReader::give(std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    decode(bytes);
}

void TerminalKeyReader::decode(std::string_view bytes) {
    std::vector<std::optional<PcKey>> keys;
    const std::uint64_t answers = decoder_.statusAnswers();
    decoder_.feed(bytes, keys);
    for (const auto& key : keys) keys_.push(key);
    lastInput_ = std::chrono::steady_clock::now();
    if (decoder_.statusAnswers() != answers) terminal_.statusAnswered(decoder_.statusAnswers());
    if (std::string late = decoder_.takeAnswers(); !late.empty()) terminal_.answeredLate(late);
}

void TerminalKeyReader::run() {
    give(terminal_.readAvailable());  // typed before the run took the terminal
    for (;;) {
        const int fd = terminal_.keyFd();
        int timeout = fd >= 0 ? -1 : static_cast<int>(kBackgroundLook.count());
        {
            const std::lock_guard lock(mutex_);
            if (decoder_.waiting()) timeout = MillisecondsUntil(lastInput_ + kEscapeWait);
        }
        // In the background, only a hangup is looked for: what is typed is the shell's.
        pollfd fds[2] = {{terminal_.fd(), static_cast<short>(fd >= 0 ? POLLIN : 0), 0}, {stopFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) return;
        if (fds[1].revents & POLLIN) return;
        // poll reports these even when no events were asked for, so a hangup is seen in the
        // background too.
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return endOfInput();
        std::string bytes;
        if (fds[0].revents & POLLIN) {
            bool ended = false;
            bytes = terminal_.readAvailable(&ended);
            if (ended) return endOfInput();
        }
        const std::lock_guard lock(mutex_);
        if (!bytes.empty() && collecting_) {
            collection_ += bytes;
            collected_.notify_all();
        } else if (!bytes.empty()) {
            decode(bytes);
        } else if (decoder_.waiting() && std::chrono::steady_clock::now() >= lastInput_ + kEscapeWait) {
            // Reached only after a full kEscapeWait without input, since poll may return early; a
            // lone ESC now becomes the Esc key.
            std::vector<std::optional<PcKey>> keys;
            decoder_.flush(keys);
            for (const auto& key : keys) keys_.push(key);
        }
    }
}

void TerminalKeyReader::endOfInput() {
    hungUp_.store(true, std::memory_order_relaxed);
    {
        // Taken so that the notice cannot fall between collect's check of hungUp and its sleep,
        // which would leave it waiting until its deadline.
        const std::lock_guard lock(mutex_);
        collected_.notify_all();
    }
    if (hangupCloses_.load(std::memory_order_relaxed)) keys_.pushClose();
}

}  // namespace tavik::platform
