// The trace format: how a service call and its values are written as one line of text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/screen_services.h"

namespace tavik::trace {

// In double quotes; \" and \\ escaped, bytes outside 0x20..0x7E as \xhh.
std::string QuoteText(std::string_view bytes);
// The same escapes without the quotes.
std::string EscapeText(std::string_view bytes);
// Shortest decimal that reads back as the same float; integral values without a point.
std::string FormatFloat(float v);
std::string_view ModeName(ScreenMode mode);

// Builds the line of one call when tracing is on; costs a test of a flag when it is off.
class Call {
public:
    explicit Call(std::string_view name);
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call();  // emits the line, also when the call ends the program

    Call& arg(long v);
    Call& arg(float v);
    Call& arg(ScreenMode m);
    Call& text(std::string_view t);
    Call& word(std::string_view w);
    void result(std::string_view quotedOrNumber);

private:
    bool active_;
    std::string line_;
};

}  // namespace tavik::trace
