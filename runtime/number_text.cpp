#include "runtime/number_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tavik::numbers {
namespace portable {
namespace {

template <class T>
T ReadBack(const std::string& text) {
    if constexpr (std::is_same_v<T, float>) return std::strtof(text.c_str(), nullptr);
    else return std::strtod(text.c_str(), nullptr);
}

// "D.DDDe±X" from the decimal digits and the exponent of the first.
std::string Scientific(const std::string& digits, int exponent) {
    std::string text(1, digits[0]);
    if (digits.size() > 1) text.append(".").append(digits, 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + tail;
}

// The digits one unit in the last place up or down; empty when that changes their count.
std::string Neighbour(std::string digits, int step) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        const int d = digits[i] - '0' + step;
        if (d >= 0 && d <= 9) {
            digits[i] = static_cast<char>('0' + d);
            return digits[0] == '0' ? std::string() : digits;
        }
        digits[i] = step > 0 ? '0' : '9';
    }
    return {};
}

template <class T>
std::string ShortestOf(T v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    const std::string sign = v < 0 ? "-" : "";
    const T magnitude = std::fabs(v);

    // The fewest significant digits that read back as v; printf's rounding gives the nearest
    // such digits, and where the way back is narrower below than above (a power of two), a
    // neighbour may read back when they do not.
    std::string digits;
    int exponent = 0;
    for (int count = 1; count <= std::numeric_limits<T>::max_digits10 && digits.empty(); ++count) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", count - 1, static_cast<double>(magnitude));
        const std::string text = buf;
        const std::size_t e = text.find('e');
        std::string nearest = text.substr(0, e);
        if (nearest.size() > 1) nearest.erase(1, 1);  // the point
        exponent = std::atoi(text.c_str() + e + 1);
        for (const std::string& candidate : {nearest, Neighbour(nearest, -1), Neighbour(nearest, 1)}) {
            if (!candidate.empty() && ReadBack<T>(Scientific(candidate, exponent)) == magnitude) {
                digits = candidate;
                break;
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    const std::string scientific = Scientific(digits, exponent);
    const int count = static_cast<int>(digits.size());
    std::string fixed;
    if (exponent >= count - 1) {
        // An integer: written out exactly, as printf's fixed form has it.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(magnitude));
        fixed = buf;
    } else if (exponent >= 0) {
        fixed = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    } else {
        fixed = "0." + std::string(-exponent - 1, '0') + digits;
    }
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

bool StartsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if ((text[i] | 0x20) != word[i]) return false;
    return true;
}

}  // namespace

std::string Shortest(float v) { return ShortestOf(v); }
std::string Shortest(double v) { return ShortestOf(v); }

std::optional<double> ParseDouble(std::string_view text) {
    std::string_view body = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
    if (body.empty()) return std::nullopt;
    // strtod also takes what from_chars does not: spaces, a plus, hex.
    const char first = body[0];
    const bool word = StartsWithNoCase(body, "inf") || StartsWithNoCase(body, "nan");
    if (!word && !(first >= '0' && first <= '9') && first != '.') return std::nullopt;
    if (!word && body.size() > 1 && first == '0' && (body[1] | 0x20) == 'x') return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return std::nullopt;
    return v;
}

}  // namespace portable

#ifdef __cpp_lib_to_chars
namespace {
template <class T>
std::string StandardShortest(T v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}
}  // namespace

std::string Shortest(float v) { return StandardShortest(v); }
std::string Shortest(double v) { return StandardShortest(v); }

std::optional<double> ParseDouble(std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}
#else
std::string Shortest(float v) { return portable::Shortest(v); }
std::string Shortest(double v) { return portable::Shortest(v); }
std::optional<double> ParseDouble(std::string_view text) { return portable::ParseDouble(text); }
#endif

}  // namespace tavik::numbers
