/*
 * Turns the name and values of a service call into one line of text. Call appends each formatted
 * part after a space, and its destructor hands the finished line to the trace hook. The add
 * functions and emit use line_ unchecked, relying on the inline wrappers to test active() first.
 */
#include "runtime/trace_format.h"

#include <charconv>
#include <cmath>

#include "runtime/number_text.h"
#include "runtime/services_state.h"

namespace tavik::trace {

std::string EscapeText(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            // High digit first: byte 0x1B becomes \x1b.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string QuoteText(std::string_view bytes) { return '"' + EscapeText(bytes) + '"'; }

std::string FormatFloat(float v) {
    std::string s = numbers::Shortest(v);
    // The shortest form may be the exponent form; integral values are written out in full.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15f) {
        char ibuf[32];
        auto [iend, iec] = std::to_chars(ibuf, ibuf + sizeof ibuf, static_cast<long long>(v));
        s.assign(ibuf, iend);
    }
    return s;
}

std::string_view ModeName(ScreenMode mode) {
    switch (mode) {
        case ModeText: return "ModeText";
        case Mode320: return "Mode320";
        case Mode640: return "Mode640";
    }
    return "?";
}

Call& Call::add(std::string_view part) {
    (*line_ += ' ') += part;
    return *this;
}

Call& Call::addNumber(long v) { return add(std::to_string(v)); }
Call& Call::addNumber(float v) { return add(FormatFloat(v)); }

// Runs inside a destructor, so a hook that throws would terminate the program.
void Call::emit() { detail::services.hooks.trace(*line_); }

}  // namespace tavik::trace
