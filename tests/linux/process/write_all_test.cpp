// The one write loop against readers that are slow, that never read, and terminals that have
// stopped reading. Each case in a child process: the run's end, once asked, is for good.
#include "platform/linux/process/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/linux/process/signals.h"

namespace tavik::platform {
namespace {

// The child's exit code; 99 when it died of a signal.
template <class Body>
int InChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

void SetBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

const std::string kMuch(1 << 20, 'x');  // far more than a pipe or a terminal holds

TEST(WriteAll, ASlowReaderGetsEveryByte) {
    for (const bool blocking : {true, false}) {
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        SetBlocking(p[1], blocking);
        std::string got;
        std::thread reader([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            char buffer[65536];
            for (ssize_t n; (n = ::read(p[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        });
        EXPECT_EQ(WriteAll(p[1], kMuch), Written::All) << "blocking " << blocking;
        ::close(p[1]);
        reader.join();
        ::close(p[0]);
        EXPECT_EQ(got, kMuch) << "blocking " << blocking;
    }
}

TEST(WriteAll, AReaderThatIsGoneEndsTheWrite) {
    EXPECT_EQ(InChild([] {
                  SignalTraps traps;  // SIGPIPE ignored, as for the run
                  int p[2];
                  if (::pipe(p) != 0) return 10;
                  ::close(p[0]);
                  return WriteAll(p[1], "lost") == Written::Gone && WriteAll(-1, "x") == Written::Gone ? 0 : 11;
              }),
              0);
}

// Nobody reads: the write waits while the run goes on, and gives up once the end is asked,
// by a signal (which also breaks a blocking write) or by the way out from another thread.
TEST(WriteAll, AReaderThatNeverReadsHoldsTheWriteOnlyUntilTheEnd) {
    struct Case {
        bool blocking, bySignal;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        const int code = InChild([c] {
            SignalTraps traps;
            int p[2];
            if (::pipe(p) != 0) return 10;
            SetBlocking(p[1], c.blocking);
            const pthread_t writer = ::pthread_self();
            std::thread ender([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (c.bySignal) {
                    ::pthread_kill(writer, SIGTERM);
                } else {
                    traps.startEnding();
                }
            });
            const auto start = std::chrono::steady_clock::now();
            const Written result = WriteAll(p[1], kMuch);
            const auto took = std::chrono::steady_clock::now() - start;
            ender.join();
            std::printf("blocking %d, by a signal %d: dropped after %.3f s\n", c.blocking, c.bySignal,
                        std::chrono::duration<double>(took).count());
            std::fflush(stdout);
            return result == Written::Dropped ? 0 : 11;
        });
        EXPECT_EQ(code, 0) << "blocking " << c.blocking << ", by a signal " << c.bySignal;
    }
}

// A terminal whose reader has stopped: at the end, what it has not taken is thrown away, and
// the last bytes, the ones that put it back, reach it.
TEST(WriteAll, AStoppedTerminalTakesTheLastBytesAtTheEnd) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    SetBlocking(slave, false);
    const int code = InChild([&] {
        SignalTraps traps;
        if (WriteAll(slave, "x") != Written::All) return 10;
        std::thread ender([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            traps.startEnding();
        });
        const Written picture = WriteAll(slave, kMuch);
        ender.join();
        if (picture != Written::Dropped) return 11;
        return WriteAll(slave, "back") == Written::All ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
    SetBlocking(master, false);
    std::string got;
    char buffer[65536];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    ::close(master);
    ::close(slave);
    EXPECT_TRUE(got.ends_with("back")) << got.size() << " bytes";
    EXPECT_LT(got.size(), kMuch.size() / 4) << "what the terminal had not taken was still sent";
}

}  // namespace
}  // namespace tavik::platform
