// Bytes typed in a terminal as PC keystrokes: control bytes, escape sequences, UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/backend.h"

namespace tavik::platform {

using namespace machine;

class TerminalKeyDecoder {
public:
    // Appends the keys of `bytes`, one read's worth. An escape sequence is taken to arrive in
    // one read, so an Esc at the end of a read is the Esc key; an incomplete UTF-8 character is
    // kept for the next read. A typed character with no PC byte is a nullopt.
    void feed(std::string_view bytes, std::vector<std::optional<PcKey>>& out);

private:
    std::string partial_;
};

}  // namespace tavik::platform
