// The pattern cycle allocates nothing. This binary replaces the global allocator to count
// every allocation made between the switch to 640x480 and the poll that finds the key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "show/driver.h"
#include "tests/support/headless_machine.h"

namespace {

constexpr long kPollsPerPass = 10900 + 3000 + 4 * 3000 + 1000 + 5000 + 2000;

tavik::platform::HeadlessBackend* watched = nullptr;
long keyPoll = 0;
long allocationsInCycle = 0;
long allocationsInRun = 0;

// From the mode switch that starts the cycle up to the moment the key arrives; the headless
// machine's own bookkeeping for that key comes after.
bool InCycle() {
    return watched && watched->video().mode == tavik::machine::DisplayMode::Graphics640 &&
           watched->polls() < keyPoll;
}

}  // namespace

void* operator new(std::size_t size) {
    ++allocationsInRun;
    if (InCycle()) ++allocationsInCycle;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tavik {
namespace {

TEST(CycleAllocations, NoneOverAWholePass) {
    // The key arrives at the first poll of the second pass: the window holds every step of a
    // pass, from the palette shuffle on.
    keyPoll = kPollsPerPass + 1;
    testing::HeadlessMachine machine({.timeOfDay = 43200.5, .keys = "\r", .keyAtPoll = keyPoll});
    allocationsInRun = allocationsInCycle = 0;
    watched = machine.backend.get();
    const int code = machine.run(ShowDriver);
    watched = nullptr;

    EXPECT_EQ(code, 0);
    EXPECT_EQ(machine.backend->polls(), keyPoll);  // the cycle ran up to the key, and no further
    EXPECT_GT(allocationsInRun, 0);                // the counting allocator is the one in use
    EXPECT_EQ(allocationsInCycle, 0);
}

}  // namespace
}  // namespace tavik
