#include "platform/shared/key_queue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>
#include <vector>

namespace tavik::platform {
namespace {

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// The window thread and the terminal reader feed the queue at once: each one's keys come out
// in the order it typed them, none lost, and the wake-up is readable exactly while keys wait.
TEST(KeyQueue, TwoFeedersKeepTheirOrderAndTheWakeUpFollowsTheKeys) {
    KeyQueue queue;
    EXPECT_FALSE(Readable(queue.wakeFd()));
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
    EXPECT_FALSE(Readable(queue.wakeFd()));
    queue.push(PcKey{'a', 30});
    EXPECT_TRUE(Readable(queue.wakeFd()));
}

// A closed window is no key: it waits apart, survives a discard of the type-ahead, keeps the
// wake-up readable until taken, and is taken once.
TEST(KeyQueue, TheCloseIsApartFromTheKeys) {
    KeyQueue queue;
    queue.push(PcKey{'x', 45});
    queue.pushClose();
    queue.push(std::nullopt);  // a character without a PC byte
    queue.push(std::nullopt);
    EXPECT_TRUE(queue.closePending());
    EXPECT_EQ(queue.take(), (PcKey{'x', 45}));
    EXPECT_FALSE(queue.take());
    EXPECT_TRUE(Readable(queue.wakeFd()));
    queue.clear();
    EXPECT_EQ(queue.takeBells(), 0);
    EXPECT_TRUE(queue.closePending());
    EXPECT_TRUE(queue.takeClose());
    EXPECT_FALSE(queue.takeClose());
    EXPECT_FALSE(Readable(queue.wakeFd()));
}

TEST(KeyQueue, CharactersWithoutAByteAreBellsOwedOnce) {
    KeyQueue queue;
    queue.push(std::nullopt);
    queue.push(PcKey{'b', 48});
    queue.push(std::nullopt);
    EXPECT_EQ(queue.take(), (PcKey{'b', 48}));
    EXPECT_TRUE(Readable(queue.wakeFd()));  // the bells still wake the taker
    EXPECT_EQ(queue.takeBells(), 2);
    EXPECT_EQ(queue.takeBells(), 0);
    EXPECT_FALSE(Readable(queue.wakeFd()));
}

}  // namespace
}  // namespace tavik::platform
