#include "platform/shared/key_queue.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <poll.h>
#endif

#include <thread>
#include <vector>

namespace tavik::platform {

using namespace machine;
namespace {

// Whether a waiter would wake now. On Linux the eventfd and waitUntil() must agree.
bool Readable(KeyQueue& queue) {
    const bool waiting = queue.waitUntil(std::chrono::steady_clock::now());
#ifndef _WIN32
    pollfd p{queue.wakeFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0) == 1, waiting);
#endif
    return waiting;
}

// The window thread and the terminal reader feed the queue at once: each one's keys come out
// in the order it typed them, none lost, and the wake-up is readable exactly while keys wait.
TEST(KeyQueue, TwoFeedersKeepTheirOrderAndTheWakeUpFollowsTheKeys) {
    KeyQueue queue;
    EXPECT_FALSE(Readable(queue));
    constexpr int kEach = 2000;
    auto feed = [&](std::uint8_t scan) {
        for (int i = 0; i < kEach; ++i) queue.push(PcKey{static_cast<std::uint8_t>(i % 251 + 1), scan});
    };
    std::thread window(feed, 1), terminal(feed, 2);
    std::vector<PcKey> taken;
    while (taken.size() < 2 * kEach) {
        if (auto key = queue.take()) taken.push_back(*key);
    }
    window.join();
    terminal.join();
    int next[3] = {0, 0, 0};
    for (const PcKey key : taken) {
        ASSERT_EQ(key.code, next[key.scan] % 251 + 1) << "source " << int{key.scan};
        ++next[key.scan];
    }
    EXPECT_EQ(next[1], kEach);
    EXPECT_EQ(next[2], kEach);
    EXPECT_FALSE(queue.take());
    EXPECT_FALSE(Readable(queue));
    queue.push(PcKey{'a', 30});
    EXPECT_TRUE(Readable(queue));
}

// A closed window is no key: it waits apart, survives a discard of the type-ahead, keeps the
// wake-up readable until taken, and is taken once. A screen that failed says why with its close.
TEST(KeyQueue, TheCloseIsApartFromTheKeys) {
    KeyQueue queue;
    queue.push(PcKey{'x', 45});
    queue.pushClose();
    queue.push(std::nullopt);  // a character without a PC byte
    queue.push(std::nullopt);
    EXPECT_TRUE(queue.closePending());
    EXPECT_EQ(queue.take(), (PcKey{'x', 45}));
    EXPECT_FALSE(queue.take());
    EXPECT_TRUE(Readable(queue));
    queue.clear();
    EXPECT_EQ(queue.takeBells(), 0);
    EXPECT_TRUE(queue.closePending());
    EXPECT_TRUE(queue.takeClose());
    EXPECT_FALSE(queue.takeClose());
    EXPECT_FALSE(Readable(queue));
    EXPECT_EQ(queue.closeFailure(), "");
    queue.pushClose("too large");
    EXPECT_TRUE(queue.takeClose());
    EXPECT_EQ(queue.closeFailure(), "too large");
}

TEST(KeyQueue, CharactersWithoutAByteAreBellsOwedOnce) {
    KeyQueue queue;
    queue.push(std::nullopt);
    queue.push(PcKey{'b', 48});
    queue.push(std::nullopt);
    EXPECT_EQ(queue.take(), (PcKey{'b', 48}));
    EXPECT_TRUE(Readable(queue));  // the bells still wake the taker
    EXPECT_EQ(queue.takeBells(), 2);
    EXPECT_EQ(queue.takeBells(), 0);
    EXPECT_FALSE(Readable(queue));
}

// The Windows host's show thread sleeps in waitUntil(): a key from the window's thread ends the
// sleep long before its deadline; with nothing queued it lasts until the deadline.
TEST(KeyQueue, AWaiterWakesForAKeyFromAnotherThread) {
    KeyQueue queue;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.waitUntil(start + std::chrono::milliseconds(20)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    std::thread window([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        queue.push(PcKey{'q', 16});
    });
    EXPECT_TRUE(queue.waitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
    window.join();
    EXPECT_EQ(queue.take(), (PcKey{'q', 16}));
}

}  // namespace
}  // namespace tavik::platform
