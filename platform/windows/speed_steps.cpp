/*
 * Finds the trackbar step for a stored speed, and whether the dialog must say the match is not
 * exact.
 */
#include "platform/windows/speed_steps.h"

#include <charconv>
#include <cmath>

namespace tavik::platform {

SpeedStart StartStep(bool stored, std::optional<double> speed) {
    if (!stored) return {};
    // The negated test refuses NaN along with zero and negative speeds.
    if (!speed || !(*speed > 0)) return {kSpeedStepOne, StoredSpeedNote::NotUnderstood};
    if (std::isinf(*speed)) return {static_cast<int>(kSpeedSteps.size()) - 1, StoredSpeedNote::None};
    // The steps double: the nearest is the nearest in doublings.
    int best = 0;
    double bestDistance = INFINITY;
    for (int i = 0; i + 1 < static_cast<int>(kSpeedSteps.size()); ++i) {
        double step = 0;
        std::from_chars(kSpeedSteps[i].data(), kSpeedSteps[i].data() + kSpeedSteps[i].size(), step);
        // For 3, the distance to 2 is 0.585 and to 4 is 0.415, so 4 wins.
        const double distance = std::abs(std::log2(*speed / step));
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    return {best, bestDistance == 0 ? StoredSpeedNote::None : StoredSpeedNote::Nearest};
}

}  // namespace tavik::platform
