// The Linux host's pace clock: a key that comes into an empty queue cuts the sleep short; one
// already queued (the show's to take) does not, nor does the sleep spin on it.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/linux/key_waking_timer.h"

namespace tavik::platform {
namespace {

using namespace std::chrono_literals;

// The thread's state letter from /proc: 'S' while it sleeps in a wait.
char StateOf(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

TEST(KeyWakingTimer, AKeyIntoAnEmptyQueueCutsTheSleepShort) {
    for (const bool close : {false, true}) {
        KeyQueue keys;
        KeyWakingTimer timer;
        timer.watch(keys);
        const pid_t sleeper = static_cast<pid_t>(::syscall(SYS_gettid));
        // The key comes once the sleep has begun, however late this thread gets to it.
        std::thread typist([&] {
            while (StateOf(sleeper) != 'S') std::this_thread::sleep_for(1ms);
            if (close) {
                keys.pushClose();
            } else {
                keys.push(PcKey{'x', 45});
            }
        });
        const SteadyTime until = timer.now() + 60s;
        timer.sleepUntil(until);
        typist.join();
        EXPECT_TRUE(timer.woken()) << close;
        EXPECT_LT(timer.now(), until) << close;
    }
}

TEST(KeyWakingTimer, WhatIsQueuedAlreadyLetsItSleepWhole) {
    KeyQueue keys;
    KeyWakingTimer timer;
    timer.watch(keys);
    keys.push(PcKey{'x', 45});
    const SteadyTime until = timer.now() + 20ms;
    timer.sleepUntil(until);
    EXPECT_FALSE(timer.woken());
    EXPECT_GE(timer.now(), until);
}

}  // namespace
}  // namespace tavik::platform
