// Numbers as text the way std::to_chars writes them and std::from_chars reads them in their
// plain (shortest, general) form. Where the standard library has no floating-point ones
// (libc++ 14), the portable path through printf and strtod gives the same text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavik::numbers {

// The shortest text that reads back as v: fixed or exponent form, whichever is shorter.
std::string Shortest(float v);
std::string Shortest(double v);
// The whole of `text` as a decimal number ("-", digits, ".", exponent; "inf", "nan"); no sign
// "+", no spaces, no hex. Nullopt when it is not one, or out of range.
std::optional<double> ParseDouble(std::string_view text);

// The portable path, built everywhere so that it can be held against the standard's.
namespace portable {
std::string Shortest(float v);
std::string Shortest(double v);
std::optional<double> ParseDouble(std::string_view text);
}  // namespace portable

}  // namespace tavik::numbers
