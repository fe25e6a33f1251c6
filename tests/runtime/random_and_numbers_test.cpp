// The generator and its seeding, the conversions to integers and the 32-bit arithmetic.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "tests/support/headless_machine.h"
#include "tests/support/run_report.h"
#include "runtime/system_services.h"

namespace tavik {
namespace {

using testing::HeadlessMachine;
using testing::ReportedMessage;

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Runs `body` as the program and expects it to end normally.
void RunClean(const std::function<void()>& body) {
    HeadlessMachine machine;
    EXPECT_EQ(machine.run(body), 0);
    // A refused call also ends with exit code 0, so only the empty output proves that nothing was
    // refused.
    EXPECT_EQ(machine.output, "");
}

// Runs `call`, which must be refused; the message of the report. Nothing after it runs.
std::string RefusalOf(const std::function<void()>& call) {
    HeadlessMachine machine;
    bool carriedOn = false;
    EXPECT_EQ(machine.run([&] {
                  call();
                  // Reached only if the call returned, which the check below turns into a failure.
                  carriedOn = true;
              }),
              0);
    EXPECT_FALSE(carriedOn);
    return ReportedMessage(machine.output);
}

// One step of the written generator from `state`.
float NextAfter(std::uint32_t state) {
    // The product may wrap at 32 bits without harm, because 2^24 divides 2^32 and the low 24 bits
    // stay right. A float holds every 24-bit integer exactly and the division by 2^24 only shifts
    // the exponent, so results can be compared with ==.
    return static_cast<float>((state * 16598013u + 12820163u) % 16777216u) / 16777216.0f;
}

TEST(Generator, UnseededGivesTheWrittenFirstValues) {
    std::vector<float> values;
    RunClean([&] {
        for (int n = 0; n < 3; ++n) values.push_back(Rnd());
    });
    EXPECT_EQ(values, (std::vector<float>{0.7055475f, 0.5334240f, 0.5795186f}));
}

TEST(Generator, EveryRunStartsFromTheSameState) {
    std::vector<float> first, second;
    // A braced list is evaluated from left to right, so the two values are stored in the order
    // they were drawn. The second run is in the same process and would differ if the state carried
    // over.
    RunClean([&] { first = {Rnd(), Rnd()}; });
    RunClean([&] { second = {Rnd(), Rnd()}; });
    EXPECT_EQ(first, second);
}

TEST(Generator, SeedingGivesTheWrittenNextValues) {
    // Rnd values are not negative, so -1 cannot pass for a result if a run ends early.
    float afterZero = -1, afterNoon = -1;
    RunClean([&] {
        SeedRandom(0.0);
        afterZero = Rnd();
    });
    RunClean([&] {
        SeedRandom(43200.0);
        afterNoon = Rnd();
    });
    // From state 0 the multiplication gives 0 and only the added constant is left.
    EXPECT_EQ(afterZero, 12820163.0f / 16777216.0f);
    EXPECT_EQ(afterNoon, 0.5505335f);
}

// The high words of the encoding, XORed, become bits 8..23; from the start-up state bits
// 0..7 are 0.
struct SeedCase {
    // A seed and the 24-bit state it must lead to. The state is not read directly but recognised
    // by the Rnd value that follows it.
    double value;
    std::uint32_t state;
};

class SeedState : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SeedState, HighWordsOfTheEncodingBecomeTheState) {
    float next = -1;
    RunClean([&] {
        SeedRandom(GetParam().value);
        next = Rnd();
    });
    EXPECT_EQ(next, NextAfter(GetParam().state));
}

// 43200.0 is encoded as 40E51800 00000000 in hex. Its two high words give 40E5 xor 1800 = 58E5,
// which moved up by eight bits is 58E500. In the last entry 1234 xor 5678 = 444C. The nextafter
// value differs only in the lowest bit of the encoding and so gives the same state.
INSTANTIATE_TEST_SUITE_P(
    Values, SeedState,
    ::testing::Values(SeedCase{0.0, 0x000000}, SeedCase{43200.0, 0x58E500},
                      SeedCase{1.0, 0x3FF000},   // words 0x0000 and 0x3FF0
                      SeedCase{-1.0, 0xBFF000},  // the sign bit is in the high word
                      SeedCase{-0.0, 0x800000},
                      // Bytes 0..3 play no part.
                      SeedCase{std::nextafter(43200.0, 1e9), 0x58E500},
                      SeedCase{std::bit_cast<double>(0x1234567800000000ull), 0x444C00}));

TEST(Generator, SeedingKeepsTheLowEightBitsOfTheState) {
    float first = -1, next = -1;
    RunClean([&] {
        first = Rnd();
        SeedRandom(0.0);
        next = Rnd();
    });
    // Multiplying by 2^24 recovers the state exactly. The first value, 0.7055475, stands for
    // 11837123, whose low byte is C3 in hex.
    const auto state = static_cast<std::uint32_t>(first * 16777216.0f);
    // With a low byte of 0 the test could not tell keeping these bits from clearing them.
    ASSERT_NE(state & 0xFF, 0u);
    EXPECT_EQ(next, NextAfter(state & 0xFF));
}

struct Conversion {
    double x;
    int expected;
};

class RoundToIntCase : public ::testing::TestWithParam<Conversion> {};

TEST_P(RoundToIntCase, NearestWithTiesToEven) {
    // Lies outside the 16-bit range, so it cannot equal an expected value by chance.
    int result = 99999;
    RunClean([&] { result = RoundToInt(GetParam().x); });
    EXPECT_EQ(result, GetParam().expected);
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The Rnd entry is 0.5 * 63 = 31.5 and
// gives 32. The range is judged after rounding, so -32768.5 is accepted as -32768.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundToIntCase,
    ::testing::Values(Conversion{2.5, 2}, Conversion{3.5, 4}, Conversion{-2.5, -2},
                      Conversion{31.5, 32}, Conversion{0.5, 0}, Conversion{-0.5, 0},
                      Conversion{1.5, 2}, Conversion{2.4999, 2}, Conversion{-2.6, -3},
                      // A Rnd value k / 2^24 scaled as the show does.
                      Conversion{static_cast<double>(8388608.0f / 16777216.0f) * 63, 32},
                      Conversion{32767.4, 32767}, Conversion{-32768.5, -32768},
                      Conversion{-32768.0, -32768}));

class FloorToIntCase : public ::testing::TestWithParam<Conversion> {};

TEST_P(FloorToIntCase, TowardMinusInfinity) {
    int result = 99999;
    RunClean([&] { result = FloorToInt(GetParam().x); });
    EXPECT_EQ(result, GetParam().expected);
}

// Negative values move away from zero, so -0.5 gives -1. A factor just below 1 times 640 stays at
// 639 and does not reach 640.
INSTANTIATE_TEST_SUITE_P(Values, FloorToIntCase,
                         ::testing::Values(Conversion{-0.5, -1}, Conversion{0.5, 0}, Conversion{2.9, 2},
                                           Conversion{-2.1, -3}, Conversion{3.0, 3},
                                           Conversion{0.99999994 * 640, 639},
                                           Conversion{32767.9, 32767}, Conversion{-32768.0, -32768}));

TEST(Conversions, ResultsOutsideSixteenBitsAreRefusedWithOverflow) {
    // 32767.5 is a tie that goes to the even 32768, one too many, and -32768.6 rounds to -32769.
    // Infinity and NaN get the same message.
    for (double x : {32767.5, 32768.0, -32769.0, -32768.6, 1e10, -1e10,
                     std::numeric_limits<double>::infinity(), std::nan("")}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(RefusalOf([x] { RoundToInt(x); }), "Overflow");
    }
    // -32768.5 is refused here although RoundToInt accepts it, because the floor is -32769.
    for (double x : {32768.0, -32768.5, 1e10}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(RefusalOf([x] { FloorToInt(x); }), "Overflow");
    }
}

struct Arithmetic {
    std::int32_t a, b, expected;
};

class ProductCase : public ::testing::TestWithParam<Arithmetic> {};

TEST_P(ProductCase, KeepsTheLowThirtyTwoBits) {
    std::int32_t result = 0;
    RunClean([&] { result = Mul32(GetParam().a, GetParam().b); });
    EXPECT_EQ(result, GetParam().expected);
}

// 46341 squared is 2147488281; less 2^32 that is -2147479015. Unlike Div32, the product wraps
// silently and is never refused in these cases.
INSTANTIATE_TEST_SUITE_P(Values, ProductCase,
                         ::testing::Values(Arithmetic{7, -3, -21}, Arithmetic{65536, 65536, 0},
                                           Arithmetic{kMax32, 2, -2}, Arithmetic{-1, kMin32, kMin32},
                                           Arithmetic{46341, 46341, -2147479015},
                                           Arithmetic{kMin32, kMin32, 0}));

class QuotientCase : public ::testing::TestWithParam<Arithmetic> {};

TEST_P(QuotientCase, TruncatesTowardZero) {
    std::int32_t result = 0;
    RunClean([&] { result = Div32(GetParam().a, GetParam().b); });
    EXPECT_EQ(result, GetParam().expected);
}

// The fraction is dropped whatever the signs, so -7 / 2 is -3 where a floor would give -4.
INSTANTIATE_TEST_SUITE_P(Values, QuotientCase,
                         ::testing::Values(Arithmetic{7, -2, -3}, Arithmetic{-7, 2, -3},
                                           Arithmetic{-7, -2, 3}, Arithmetic{7, 2, 3},
                                           Arithmetic{0, -5, 0}, Arithmetic{kMin32, 1, kMin32},
                                           Arithmetic{kMax32, -1, -kMax32}, Arithmetic{kMin32, 2, -1073741824}));

TEST(Quotient, DivisorZeroIsRefused) {
    EXPECT_EQ(RefusalOf([] { Div32(5, 0); }), "Division by zero");
    // Zero over zero is refused as well, so the dividend makes no difference.
    EXPECT_EQ(RefusalOf([] { Div32(0, 0); }), "Division by zero");
}

// A deliberate change from the written behaviour: the quotient does not fit 32 bits.
TEST(Quotient, MostNegativeByMinusOneIsRefusedWithOverflow) {
    // The quotient would be 2^31, one more than kMax32.
    EXPECT_EQ(RefusalOf([] { Div32(kMin32, -1); }), "Overflow");
}

}  // namespace
}  // namespace tavik
