// The screen saver's settings dialog: the speed on a trackbar, from 0.25 to 16 times the pace of
// the old display adapter in doublings and, at its right end, as fast as the machine can.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavik::platform {

// The trackbar's steps, as --speed writes them.
inline constexpr std::array<std::string_view, 8> kSpeedSteps{"0.25", "0.5", "1", "2", "4", "8", "16", "max"};

// Modal, owned by the window `owner` (0: none), starting at `current` (an unknown text: "1").
// The chosen step on OK; nullopt on Cancel, Esc or the window's close.
std::optional<std::string> AskSpeed(std::uintptr_t owner, std::string_view current);

}  // namespace tavik::platform
