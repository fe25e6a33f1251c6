// The screen saver's settings dialog: the speed on a trackbar (speed_steps.h), centred on its
// owner, laid out for the display's DPI.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/windows/speed_steps.h"

namespace tavik::platform {

// Modal, owned by the window `owner` (0: none), starting at `start`; `stored` is the stored text,
// which the dialog names when it is not a step. The chosen step on OK; nullopt on Cancel, Esc or
// the window's close.
std::optional<std::string> AskSpeed(std::uintptr_t owner, SpeedStart start, std::string_view stored);

}  // namespace tavik::platform
