// Bytes typed in a terminal as PC keystrokes: control bytes, escape sequences, and characters
// in the locale's character set (UTF-8, or one byte a character).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/backend.h"
#include "platform/linux/terminal/terminal_encoding.h"

namespace tavik::platform {

using namespace machine;

// How long an unfinished escape sequence waits for the rest (a slow link splits them) before
// a lone Esc is taken as the Esc key.
inline constexpr auto kEscapeWait = std::chrono::milliseconds(400);

class TerminalKeyDecoder {
public:
    // nullopt: the terminal's input is UTF-8.
    explicit TerminalKeyDecoder(std::optional<HighByteCharacters> highBytes = std::nullopt)
        : highBytes_(highBytes) {}

    // Appends the keys of `bytes`, one read's worth. An unfinished escape sequence or UTF-8
    // character at the end is kept for the next read. A typed character that the code page
    // has not is kUnshownCharacter.
    void feed(std::string_view bytes, std::vector<std::optional<PcKey>>& out);
    // An escape sequence or a character is unfinished: flush() once kEscapeWait passes with
    // nothing more.
    bool waiting() const { return !partial_.empty(); }
    // What is kept, given up on: a lone Esc is the Esc key, Esc and one byte Alt and that key,
    // a longer unfinished sequence nothing, an unfinished character kUnshownCharacter.
    void flush(std::vector<std::optional<PcKey>>& out);
    void clear() { partial_.clear(); }
    // The answers to the status query (CSI 0 n) among the bytes fed so far.
    std::uint64_t statusAnswers() const { return statusAnswers_; }
    // The device-attributes and cell-size answers among the bytes fed since the last call, as
    // they came (none is a key).
    std::string takeAnswers() { return std::exchange(answers_, {}); }

private:
    std::optional<HighByteCharacters> highBytes_;
    std::string partial_;
    std::uint64_t statusAnswers_ = 0;
    std::string answers_;
};

}  // namespace tavik::platform
