#include "platform/windows/speed_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace tavik::platform {
namespace {

struct Case {
    bool stored;
    std::optional<double> speed;
    std::string_view step;
    StoredSpeedNote note;
};

// The trackbar starts at the step the saver runs nearest to, and says when that is not the
// stored speed itself.
TEST(SpeedSteps, StartsAtTheStoredSpeedOrTheNearestStep) {
    const std::vector<Case> cases{
        {false, std::nullopt, "1", StoredSpeedNote::None},
        {true, 0.25, "0.25", StoredSpeedNote::None},
        {true, 16, "16", StoredSpeedNote::None},
        {true, INFINITY, "max", StoredSpeedNote::None},
        {true, 2.5, "2", StoredSpeedNote::Nearest},
        {true, 3.0, "4", StoredSpeedNote::Nearest},  // nearer 4 than 2 in doublings
        {true, 0.3, "0.25", StoredSpeedNote::Nearest},
        {true, 12, "16", StoredSpeedNote::Nearest},
        {true, std::nullopt, "1", StoredSpeedNote::NotUnderstood},
        {true, 0.0, "1", StoredSpeedNote::NotUnderstood},
        {true, NAN, "1", StoredSpeedNote::NotUnderstood},
    };
    for (const Case& c : cases) {
        const SpeedStart start = StartStep(c.stored, c.speed);
        const std::string shown = c.stored ? (c.speed ? std::to_string(*c.speed) : "junk") : "nothing";
        EXPECT_EQ(kSpeedSteps.at(start.step), c.step) << shown;
        EXPECT_EQ(start.note, c.note) << shown;
    }
}

}  // namespace
}  // namespace tavik::platform
