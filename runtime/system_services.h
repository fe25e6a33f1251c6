// Random numbers, conversions, clock and termination services, and the run-time error report.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/site.h"

namespace tavik {

// Linear congruential generator on a 24-bit state: 0 <= Rnd() < 1, exact in single precision.
float Rnd();
// The high words of v's IEEE encoding, XORed, become state bits 8..23; bits 0..7 are kept.
void SeedRandom(double v);
// Seconds since midnight, to the hundredth.
float TimeOfDay();
// Low byte of the system timer tick counter (about 18.2 ticks a second), read afresh.
std::uint8_t ReadTickByte();

// Nearest integer, ties to even; outside the 16-bit range refused with "Overflow".
std::int16_t RoundToInt(double x, Site site = Site::current());
// floor(x), then as RoundToInt.
std::int16_t FloorToInt(double x, Site site = Site::current());
// 32-bit product keeps its low 32 bits; quotient truncates toward zero, 0 refused.
std::int32_t Mul32(std::int32_t a, std::int32_t b);
std::int32_t Div32(std::int32_t a, std::int32_t b, Site site = Site::current());

// Ends the program with exit code 0: start-up display, cursor and break handling back.
[[noreturn]] void EndProgram();

// Messages of the run-time errors.
inline constexpr std::string_view kIllegalFunctionCall = "Illegal function call";
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kDivisionByZero = "Division by zero";
inline constexpr std::string_view kInputPastEnd = "Input past end of file";

// Reports a run-time error for the call at `site` and ends the program.
[[noreturn]] void RefuseCall(std::string_view message, Site site);

}  // namespace tavik
