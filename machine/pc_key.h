// A keystroke as the PC keyboard delivers it: a character code and a scan code.
// code != 0: a character key; code == 0, scan != 0: an extended key; {0, 0}: Ctrl+Break.
#pragma once

#include <cstdint>

namespace tavik::machine {

struct PcKey {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    friend bool operator==(PcKey, PcKey) = default;
};
inline constexpr PcKey kCtrlBreak{0, 0};
// A character typed that the code page has not: a key to whatever polls for one, and, like any
// extended key it does not know, a bell to the line input. No PC key has this scan code.
inline constexpr PcKey kUnshownCharacter{0, 0xFF};

}  // namespace tavik::machine
