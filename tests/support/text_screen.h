// Reading the text grid back.
#pragma once

#include <string>

#include "machine/video_memory.h"

namespace tavik::testing {

// The characters of a row of the text grid, without trailing blanks.
inline std::string RowText(const machine::VideoMemory& v, int row) {
    std::string s;
    for (int c = 1; c <= machine::kTextColumns; ++c) s += static_cast<char>(v.cell(row, c).ch);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

}  // namespace tavik::testing
