// The signal table against the kernel's own defaults, and the traps in a child process, where
// dying of a signal is what is checked.
#include "platform/linux/process/signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "platform/linux/process/descriptor_room.h"
#include "platform/linux/process/way_out.h"

namespace tavik::platform {
namespace {

// How a child that runs `body` ends: the signal it died of, or 0 for an exit (status in
// `code`), or -1 for a stop.
template <class Body>
int ChildEnd(Body body, int* code = nullptr) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

void RaiseWithDefault(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::raise(signal);
}

TEST(SignalTable, EverySignalThatWouldEndTheProcessEndsTheRunFirst) {
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        if (signal == SIGKILL || signal == SIGSTOP) continue;
        const bool deadly = ChildEnd([signal] { RaiseWithDefault(signal); }) == signal;
        const SignalRole role = RoleOf(signal);
        const bool restores = role == SignalRole::End || role == SignalRole::Crash;
        // SIGPIPE is ignored for the run: a write fails instead.
        if (signal == SIGPIPE) {
            EXPECT_EQ(role, SignalRole::Untouched);
        } else {
            EXPECT_EQ(restores, deadly) << strsignal(signal);
        }
    }
    EXPECT_EQ(RoleOf(SIGTSTP), SignalRole::Stop);
    EXPECT_EQ(RoleOf(SIGCONT), SignalRole::Continue);
    for (int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
        EXPECT_EQ(RoleOf(synchronous), SignalRole::Crash) << strsignal(synchronous);
    }
}

TEST(SignalTraps, AnEndIsAskedForThenDiedOf) {
    int code = 0;
    const int died = ChildEnd(
        [] {
            SignalTraps traps;
            ::raise(SIGUSR1);
            if (traps.endRequest() != SIGUSR1) ::_exit(10);
            SignalTraps::DieNowOf(SIGUSR1);
        },
        &code);
    EXPECT_EQ(died, SIGUSR1) << "exit " << code;
}

// The run's threads held (as by a display that does not answer): the deadline puts the
// terminal back and dies of the signal, or for the screen saver exits with 0; an end the run
// claimed itself is left to it.
TEST(WayOut, AnEndThatIsHeldIsFinishedInTime) {
    for (const bool cleanly : {false, true}) {
        int terminal[2];
        ASSERT_EQ(::pipe(terminal), 0);
        int code = -1;
        const int died = ChildEnd(
            [&] {
                SignalTraps traps;
                WayOut wayOut(traps, cleanly);
                traps.restoreOnCrash(terminal[1], termios{}, "back");
                ::raise(SIGTERM);
                ::sleep(5);
                ::_exit(10);
            },
            &code);
        ::close(terminal[1]);
        char got[16] = {};
        const ssize_t n = ::read(terminal[0], got, sizeof got);
        ::close(terminal[0]);
        EXPECT_EQ(died, cleanly ? 0 : SIGTERM) << "exit " << code;
        if (cleanly) {
            EXPECT_EQ(code, 0);
        }
        EXPECT_EQ(std::string(got, n > 0 ? n : 0), "back");
    }
}

// The run's own end, however long its putting back takes, is not cut short by the deadline,
// which parks; nor by a lost display found meanwhile on another thread.
TEST(WayOut, AnEndTheRunClaimedIsItsOwn) {
    int code = -1;
    const int died = ChildEnd(
        [] {
            SignalTraps traps;
            WayOut wayOut(traps, false);
            wayOut.begin(ExitWith(5));
            std::thread([] {
                std::this_thread::sleep_for(WayOut::kDeadline / 2);
                EndForLostDisplay();
            }).detach();
            End(ExitWith(7), EndBy::Run, [](void*) { std::this_thread::sleep_for(WayOut::kDeadline * 2); });
        },
        &code);
    EXPECT_EQ(died, 0);
    EXPECT_EQ(code, 7);
}

// A crash cannot wait for an end another thread holds: it ends the process, by the crash.
TEST(WayOut, ACrashDuringTheEndStillEndsTheProcess) {
    const int died = ChildEnd([] {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        SignalTraps traps;
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::raise(SIGSEGV);
        }).detach();
        End(ExitWith(7), EndBy::Run, [](void*) { ::sleep(5); });
    });
    EXPECT_EQ(died, SIGSEGV);
}

TEST(WayOut, ALostDisplayIsOneLineAndItsCode) {
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    int code = -1;
    const int died = ChildEnd(
        [&] {
            ::dup2(err[1], STDERR_FILENO);
            SignalTraps traps;
            EndForLostDisplay();
        },
        &code);
    ::close(err[1]);
    char got[128] = {};
    const ssize_t n = ::read(err[0], got, sizeof got);
    ::close(err[0]);
    EXPECT_EQ(died, 0);
    EXPECT_EQ(code, kLostDisplayExit);
    EXPECT_EQ(std::string(got, n > 0 ? n : 0), "tavik: lost the connection to the display\n");
}

TEST(SignalTraps, WhatTheParentIgnoredStaysIgnored) {
    int code = -1;
    const int died = ChildEnd(
        [] {
            ::signal(SIGHUP, SIG_IGN);
            SignalTraps traps;
            ::raise(SIGHUP);
            ::_exit(traps.endRequest() == 0 ? 0 : 10);
        },
        &code);
    EXPECT_EQ(died, 0);
    EXPECT_EQ(code, 0);
}

TEST(SignalTraps, StopsAndContinuesAsAsked) {
    int code = -1;
    ChildEnd(
        [] {
            SignalTraps traps;
            ::raise(SIGTSTP);
            if (!traps.takeStopRequest() || traps.takeStopRequest()) ::_exit(10);
            ::raise(SIGCONT);
            ::_exit(traps.takeContinued() && !traps.takeContinued() ? 0 : 11);
        },
        &code);
    EXPECT_EQ(code, 0);
}

void* Overflow(void* depth) {
    SignalTraps::GiveThreadAnAlternateStack();
    if (reinterpret_cast<std::uintptr_t>(depth) > (std::uintptr_t{1} << 40)) return depth;  // never
    volatile char frame[512];
    frame[0] = 1;
    void* deeper = Overflow(static_cast<char*>(depth) + frame[0]);
    frame[1] = 2;  // not a tail call: every level keeps its frame
    return static_cast<char*>(deeper) + frame[1];
}

TEST(SignalTraps, AStackOverflowInAThreadStillWritesTheTerminalBack) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const int died = ChildEnd([&] {
        SignalTraps traps;
        // A pipe takes the bytes; the settings cannot be set on it, which is no harm here.
        traps.restoreOnCrash(out[1], termios{}, "reset");
        traps.crashEndsLine(true);
        pthread_attr_t small;
        pthread_attr_init(&small);
        pthread_attr_setstacksize(&small, 64 * 1024);
        pthread_t thread;
        pthread_create(&thread, &small, Overflow, nullptr);
        pthread_join(thread, nullptr);
    });
    ::close(out[1]);
    char got[32] = {};
    const ssize_t n = ::read(out[0], got, sizeof got);
    ::close(out[0]);
    EXPECT_EQ(died, SIGSEGV);
    EXPECT_EQ(std::string(got, n > 0 ? n : 0), "reset\r\n");
}

TEST(DescriptorRoom, TheLimitIsNamed) {
    int code = -1;
    ChildEnd(
        [] {
            const int next = ::dup(0);
            ::close(next);
            // Room for exactly two more.
            rlimit limit{static_cast<rlim_t>(next + 2), static_cast<rlim_t>(next + 2)};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(10);
            if (FewerFreeDescriptorsThan(2) || !FewerFreeDescriptorsThan(3)) ::_exit(11);
            const std::string cause = CauseOf(EMFILE);
            ::_exit(cause == "too many open files (ulimit -n is " + std::to_string(next + 2) + ")" ? 0 : 12);
        },
        &code);
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace tavik::platform
