// Scan codes of the PC keyboard's keys that more than one part names.
#pragma once

#include <cstdint>

#include "machine/pc_key.h"

namespace tavik::machine::scan {

inline constexpr std::uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C,
                              kC = 0x2E, kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B,
                              kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPageDown = 0x51,
                              kInsert = 0x52, kDelete = 0x53;

}  // namespace tavik::machine::scan

namespace tavik::machine {

inline constexpr PcKey kEscKey{27, scan::kEsc};
inline constexpr PcKey kCtrlCKey{3, scan::kC};

}  // namespace tavik::machine
