// The settings dialog's speeds: the trackbar's steps, from 0.25 to 16 times the pace of the old
// display adapter in doublings and, at its right end, as fast as the machine can; and the step a
// stored speed starts the trackbar at.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tavik::platform {

// As --speed writes them.
inline constexpr std::array<std::string_view, 8> kSpeedSteps{"0.25", "0.5", "1", "2", "4", "8", "16", "max"};
inline constexpr int kSpeedStepOne = 2;

enum class StoredSpeedNote {
    None,           // the stored speed is a step, or none is stored
    Nearest,        // a speed between the steps: the nearest one is shown
    NotUnderstood,  // not a speed: 1, as the saver then runs
};

struct SpeedStart {
    int step = kSpeedStepOne;
    StoredSpeedNote note = StoredSpeedNote::None;
    friend bool operator==(SpeedStart, SpeedStart) = default;
};

// `stored`: whether a speed is stored at all; `speed`: the stored text's speed, nullopt when it is
// not one, infinity for max.
SpeedStart StartStep(bool stored, std::optional<double> speed);

}  // namespace tavik::platform
