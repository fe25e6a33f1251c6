// Whether the X display's colours can be drawn: SDL draws TrueColor of 15, 16, 24 and 32 bits
// (the palette converted to the visual's masks), and refuses the others with a message of its
// own that does not say why ("Unknown window pixel format"); 30 bits only the X server's Render
// draws (x11_render_picture.h).
#pragma once

#include <cstdint>
#include <string>

namespace tavik::platform {

// The reason, starting with kUndrawableColours, when the default visual of the display that
// DISPLAY names (`window` 0), or the visual of that window, cannot be drawn; empty when it can
// or the display cannot be asked.
std::string UndrawableColours(std::uint32_t window = 0);

}  // namespace tavik::platform
