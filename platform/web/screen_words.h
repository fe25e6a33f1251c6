// The words a graphics screen shows, read back from its pixels as a sighted visitor reads them,
// for the page's text that screen readers take: each cell of the mode's text grid whose lit
// pixels (any colour but black) are exactly a printable ASCII character of the mode's font.
// Lines without a word of three letters are left out, so that figures that happen to look like
// a dash or a dot say nothing.
#pragma once

#include <string>

#include "machine/video_memory.h"

namespace tavik::platform {

// The lines read, each ending in a line break; empty in text mode or when none is read.
std::string ScreenWords(const machine::VideoMemory& video);

}  // namespace tavik::platform
