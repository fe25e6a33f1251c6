/*
 * Holds the services' shared state and does their arithmetic, random numbers, clock reading and
 * program end. Conversions and quotients that do not fit, and division by zero, go to RefuseCall,
 * which does not return, whereas Mul32 wraps. Rnd and SeedRandom work on one shared generator
 * state, so the order of their calls decides the sequence.
 */
#include "runtime/system_services.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/services_state.h"

namespace tavik {
namespace detail {

ServicesState services;

// Foreground 20 on background 9 gives 0x94: blink 0x80, background 1 shifted to 0x10, foreground
// 4.
std::uint8_t TextAttribute() {
    const int fg = services.foreground;
    return static_cast<std::uint8_t>((fg >= 16 ? 0x80 : 0) | (services.background % 8) << 4 | fg % 16);
}

}  // namespace detail

namespace {
constexpr std::uint32_t kMultiplier = 0xFD43FD;
constexpr std::uint32_t kIncrement = 0xC39EC3;
constexpr std::uint32_t kStateMask = 0xFFFFFF;
}  // namespace

float Rnd() {
    auto& s = detail::services.random;
    s = (s * kMultiplier + kIncrement) & kStateMask;
    // A 24-bit integer fits a float exactly, so the largest state still gives less than 1.
    return static_cast<float>(s) / 16777216.0f;
}

void SeedRandom(double v) {
    unsigned char bytes[8];
    std::memcpy(bytes, &v, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + 8);
    const std::uint32_t high = (bytes[4] | bytes[5] << 8) ^ (bytes[6] | bytes[7] << 8);
    // The low byte survives, so the same seed can lead to different sequences.
    detail::services.random = (high << 8) | (detail::services.random & 0xFF);
}

float TimeOfDay() {
    const machine::ClockReading c = detail::Machine().clock();
    // 01:02:03.04 gives 372304, hence 3723.04.
    const long hundredths = ((c.hours * 60L + c.minutes) * 60 + c.seconds) * 100 + c.hundredths;
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

std::uint8_t ReadTickByte() {
    // The waits of the show read the tick: a window closed there ends the program.
    if (detail::Machine().takeCloseRequest()) EndProgram();
    return static_cast<std::uint8_t>(detail::Machine().ticks());
}

std::int16_t RoundToInt(double x, Site site) {
    const double r = std::nearbyint(x);  // the default rounding mode: ties to even
    // Written as a negated test so that NaN is refused as well.
    if (!(r >= -32768.0 && r <= 32767.0)) RefuseCall(kOverflow, site);
    return static_cast<std::int16_t>(r);
}

std::int16_t FloorToInt(double x, Site site) { return RoundToInt(std::floor(x), site); }

std::int32_t Mul32(std::int32_t a, std::int32_t b) {
    // Unsigned, because signed overflow is undefined in C++.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int32_t Div32(std::int32_t a, std::int32_t b, Site site) {
    if (b == 0) RefuseCall(kDivisionByZero, site);
    // The one quotient that does not fit: the most negative value by -1.
    if (a == std::numeric_limits<std::int32_t>::min() && b == -1) RefuseCall(kOverflow, site);
    return a / b;
}

void EndProgram() {
    auto& m = detail::Machine();
    if (!m.isStartupDisplay()) m.restoreStartupDisplay();
    m.setSystemBreakHandling(true);
    // Unwinds to RunProgram, so the display and break handling are restored first.
    throw detail::ProgramEnded{0};
}

}  // namespace tavik
