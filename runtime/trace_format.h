// The trace format: how a service call and its values are written as one line of text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/screen_services.h"
#include "runtime/services_state.h"

namespace tavik::trace {

// In double quotes; \" and \\ escaped, bytes outside 0x20..0x7E as \xhh.
std::string QuoteText(std::string_view bytes);
// The same escapes without the quotes.
std::string EscapeText(std::string_view bytes);
// Shortest decimal that reads back as the same float; integral values without a point.
std::string FormatFloat(float v);
std::string_view ModeName(ScreenMode mode);

// Whether the program's service calls are being traced (a hook is set).
inline bool TraceOn() { return detail::services.tracing; }

// Builds the line of one call when tracing is on; costs a test of a flag when it is off, so
// everything here that runs with tracing off is inline.
class Call {
public:
    explicit Call(std::string_view name) {
        if (TraceOn()) [[unlikely]]
            line_.emplace(name);
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() {  // emits the line, also when the call ends the program
        if (active()) emit();
    }

    Call& arg(long v) { return active() ? addNumber(v) : *this; }
    Call& arg(float v) { return active() ? addNumber(v) : *this; }
    Call& arg(ScreenMode m) { return active() ? add(ModeName(m)) : *this; }
    Call& text(std::string_view t) { return active() ? add(QuoteText(t)) : *this; }
    Call& word(std::string_view w) { return active() ? add(w) : *this; }
    void result(std::string_view value) {
        if (active()) (*line_ += " -> ") += value;
    }
    bool active() const { return line_.has_value(); }

private:
    Call& add(std::string_view part);
    Call& addNumber(long v);
    Call& addNumber(float v);
    void emit();

    // Empty when tracing is off, so an untraced call builds no string at all.
    std::optional<std::string> line_;
};

}  // namespace tavik::trace
