#include "platform/linux/process/write_all.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/linux/process/signals.h"

namespace tavik::platform {
namespace {

using Clock = std::chrono::steady_clock;

// When the end's writes must be over, in the clock's ticks; 0 until a writer saw the end asked.
std::atomic<Clock::rep> endWritesUntil{0};

void EndSeen() {
    Clock::rep none = 0;
    const Clock::rep until = (Clock::now() + kEndWriteWait).time_since_epoch().count();
    endWritesUntil.compare_exchange_strong(none, until, std::memory_order_relaxed);
}

// Milliseconds a write may still wait for room; -1 while the run is not ending.
int WaitLeft() {
    const Clock::rep until = endWritesUntil.load(std::memory_order_relaxed);
    if (until == 0) return -1;
    const auto left = Clock::time_point(Clock::duration(until)) - Clock::now();
    return static_cast<int>(std::max<long long>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), 0));
}

// What the terminal has not taken yet is never going to be shown: thrown away, as the shell
// does with tcflush, with SIGTTOU held so that a run in the background is not stopped by it.
void DiscardQueuedOutput(int fd) {
    if (::isatty(fd) != 1) return;
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::pthread_sigmask(SIG_BLOCK, &ttou, &before);
    ::tcflush(fd, TCOFLUSH);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

Written WriteAll(int fd, std::string_view bytes) {
    if (fd < 0) return Written::Gone;
    const int flags = ::fcntl(fd, F_GETFL);
    // Room for a pipe's atomic write is what poll promises; more may block.
    const std::size_t most = flags >= 0 && (flags & O_NONBLOCK) ? bytes.size() : PIPE_BUF;
    const int endFd = SignalTraps::EndFdOfTheRun();
    bool discarded = false;
    while (!bytes.empty()) {
        const int wait = WaitLeft();
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wait < 0 ? endFd : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno != EINTR) return Written::Gone;
        if (fds[1].revents & POLLIN) EndSeen();
        if (ready <= 0 || !(fds[0].revents & (POLLOUT | POLLERR | POLLHUP | POLLNVAL))) {
            if (ready != 0 || wait != 0) continue;  // a signal, or the end just asked
            // The end's time is up: once, room is made for what is left.
            if (discarded) return Written::Dropped;
            DiscardQueuedOutput(fd);
            discarded = true;
            continue;
        }
        const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), most));
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            return Written::Gone;
        }
    }
    return Written::All;
}

std::size_t WriteSome(int fd, std::string_view bytes) {
    for (;;) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return 0;
    }
}

}  // namespace tavik::platform
