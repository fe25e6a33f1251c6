// Numbers as text on a standard library without the floating-point to_chars and from_chars:
// the portable path must give the standard's text, since traces are compared byte for byte.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "runtime/number_text.h"

namespace tavik::numbers {
namespace {

template <class T>
std::string StandardText(T v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

std::optional<double> StandardParse(std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

template <class T>
std::vector<T> EdgeValues() {
    using L = std::numeric_limits<T>;
    std::vector<T> values{0, -T(0), 1, -1, T(0.1), T(0.5), T(1) / 3, T(100), T(1e15), T(1e16), T(1e21),
                          T(123456789), T(1e-5), T(1e-4), T(0.001), T(12345.678), T(9.5367431640625e-07),
                          L::max(), L::lowest(), L::min(), L::denorm_min(), L::epsilon(), L::infinity(),
                          -L::infinity(), L::quiet_NaN()};
    // Powers of two, where the values that read back lie closer below than above.
    for (int e = L::min_exponent - 1; e < L::max_exponent; e += 3) values.push_back(std::ldexp(T(1), e));
    return values;
}

template <class T, class Bits>
void ExpectStandardTextForBitPatterns(int count) {
    std::mt19937_64 random(20);
    for (T v : EdgeValues<T>()) EXPECT_EQ(portable::Shortest(v), StandardText(v)) << StandardText(v);
    int mismatches = 0;
    for (int i = 0; i < count && mismatches < 5; ++i) {
        const T v = std::bit_cast<T>(static_cast<Bits>(random()));
        if (portable::Shortest(v) == StandardText(v)) continue;
        ++mismatches;
        ADD_FAILURE() << "portable " << portable::Shortest(v) << ", standard " << StandardText(v);
    }
}

TEST(NumberText, ShortestFloatsAsTheStandardWritesThem) {
    ExpectStandardTextForBitPatterns<float, std::uint32_t>(100'000);
    // Values of the kind a trace holds: radii, random numbers, times of day.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> day(0, 86400);
    for (int i = 0; i < 20'000; ++i) {
        const float v = day(random);
        ASSERT_EQ(portable::Shortest(v), StandardText(v));
    }
}

TEST(NumberText, ShortestDoublesAsTheStandardWritesThem) {
#ifdef _WIN32
    // The fallback is for libc++ 14; the Windows build has the standard's to_chars. Under the
    // Windows C library strtod reads a few doubles near 1e-230 one unit off, so a 15-digit text
    // seems to come back exact when it does not.
    GTEST_SKIP() << "the Windows C library's strtod is not correctly rounded";
#endif
    ExpectStandardTextForBitPatterns<double, std::uint64_t>(40'000);
    for (double v : {123456789012345678.0, 9007199254740993.0, 4.35, 2.5e-310, 1e23, 5e-324})
        EXPECT_EQ(portable::Shortest(v), StandardText(v));
}

TEST(NumberText, ParsedAsTheStandardReadsThem) {
    for (const char* text : {"0", "-0", "1", "2.5", ".5", "5.", "-.25", "1e3", "1E-3", "16", "0.25",
                             "1e", "1e+", "+1", " 1", "1 ", "", "-", ".", "e5", "0x10", "0X1p3", "inf",
                             "-Infinity", "nan", "NaN", "1e999", "-1e999", "1,5", "1.5.2", "max", "2e-310",
                             "00012", "1_000"}) {
        const auto standard = StandardParse(text), ours = portable::ParseDouble(text);
        ASSERT_EQ(ours.has_value(), standard.has_value()) << '"' << text << '"';
        if (!standard || std::isnan(*standard)) continue;
        EXPECT_EQ(*ours, *standard) << text;
    }
}

}  // namespace
}  // namespace tavik::numbers
