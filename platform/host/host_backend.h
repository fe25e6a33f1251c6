// The real machine: an SDL2 window for the graphics modes, the terminal for the text screen,
// the host's clocks, and the signals that stand for the break keys.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace tavik::platform {

std::unique_ptr<Backend> OpenHostBackend();

}  // namespace tavik::platform
