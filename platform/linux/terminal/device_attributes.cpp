#include "platform/linux/terminal/device_attributes.h"

#include <algorithm>

namespace tavik::platform {
namespace {

constexpr std::string_view kIntroducer = "\x1b[?";
// Capping after each digit keeps the next value * 10 + 9 at 999999 or less, so no run of digits
// can overflow an int.
constexpr int kLargestParameter = 99999;

using Found = PrimaryAttributes::Found;

// The answer that starts at `at`: its parameters and end, or Partial when the input ends first,
// or None when a byte does not belong in one.
PrimaryAttributes ParseAt(std::string_view input, std::size_t at) {
    PrimaryAttributes a;
    a.begin = at;
    int value = 0;
    bool digits = false;
    for (std::size_t i = at + kIntroducer.size(); i < input.size(); ++i) {
        const char c = input[i];
        if (c >= '0' && c <= '9') {
            value = std::min(value * 10 + (c - '0'), kLargestParameter);
            digits = true;
        } else if (c == ';' || c == 'c') {
            // An empty parameter, as in ESC [ ? 62 ; ; 4 c, rejects the whole answer.
            if (!digits) return {};
            a.parameters.push_back(value);
            value = 0;
            digits = false;
            if (c == 'c') {
                a.found = Found::Answer;
                a.end = i + 1;
                return a;
            }
        } else {
            return {};
        }
    }
    // The last number may be cut short (a 4 here could become 42), so the parameters read so far
    // are dropped.
    a.found = Found::Partial;
    a.end = input.size();
    a.parameters.clear();
    return a;
}

}  // namespace

bool PrimaryAttributes::offersSixel() const {
    // Whatever the level (some that draw sixel say 61); in the VT100's own form (1; options)
    // the 4 is an options code.
    return found == Found::Answer && !parameters.empty() && parameters[0] != 1 &&
           std::find(parameters.begin() + 1, parameters.end(), 4) != parameters.end();
}

PrimaryAttributes FindPrimaryAttributes(std::string_view input) {
    for (std::size_t at = input.find('\x1b'); at != std::string_view::npos; at = input.find('\x1b', at + 1)) {
        const std::string_view rest = input.substr(at);
        if (rest.size() < kIntroducer.size()) {
            // ESC or ESC [ at the very end may be the start of the answer.
            if (kIntroducer.starts_with(rest)) return {Found::Partial, at, input.size(), {}};
            return {};
        }
        if (!rest.starts_with(kIntroducer)) continue;
        PrimaryAttributes a = ParseAt(input, at);
        if (a.found != Found::None) return a;
    }
    return {};
}

CellSizeAnswer FindCellSize(std::string_view input) {
    constexpr std::string_view kStart = "\x1b[6;";
    for (std::size_t at = input.find(kStart); at != std::string_view::npos; at = input.find(kStart, at + 1)) {
        int values[2] = {0, 0};
        int n = 0;
        bool digits = false;
        for (std::size_t i = at + kStart.size(); i < input.size(); ++i) {
            const char c = input[i];
            if (c >= '0' && c <= '9') {
                values[n] = std::min(values[n] * 10 + (c - '0'), kLargestParameter);
                digits = true;
            } else if (c == ';' && digits && n == 0) {
                n = 1;
                digits = false;
            } else if (c == 't' && digits && n == 1) {
                return {true, at, i + 1, values[1], values[0]};
            } else {
                // Leaves only the inner loop; the outer one goes on to a later introducer. An
                // answer cut off by the end of the input also counts as not found.
                break;
            }
        }
    }
    return {};
}

bool BelievableCellSize(int columns, int rows, int cellWidth, int cellHeight) {
    constexpr long kLargestSide = 8192;
    // 200 columns of 40 pixels make 8000 and pass; 210 make 8400 and do not.
    return cellWidth >= 2 && cellWidth <= 128 && cellHeight >= 2 && cellHeight <= 256 && columns > 0 && rows > 0 &&
           long{columns} * cellWidth <= kLargestSide && long{rows} * cellHeight <= kLargestSide;
}

}  // namespace tavik::platform
