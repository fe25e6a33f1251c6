// The link's pace on modelled time: a terminal that reads at a given rate and answers each
// status query once it has read everything before it.
#include "platform/linux/terminal/picture/link_pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace tavik::platform {
namespace {

using namespace std::chrono_literals;

class SlowTerminal {
public:
    explicit SlowTerminal(double bytesPerSecond) : rate_(bytesPerSecond) {}

    // Bytes written at `now`, then the query when `ask`.
    void write(std::size_t bytes, SteadyTime now, bool ask) {
        queuedUntil_ = std::max(queuedUntil_, now) + std::chrono::duration_cast<SteadyTime::duration>(
                                                         std::chrono::duration<double>(static_cast<double>(bytes) / rate_));
        if (ask) answers_.push_back(queuedUntil_);
    }
    // The answers come by `now`.
    std::uint64_t answeredBy(SteadyTime now) {
        while (!answers_.empty() && answers_.front() <= now) answers_.pop_front(), ++answered_;
        return answered_;
    }
    // How long what is written still takes to be read.
    double behind(SteadyTime now) const { return std::chrono::duration<double>(queuedUntil_ - now).count(); }

private:
    double rate_;
    SteadyTime queuedUntil_{};
    std::deque<SteadyTime> answers_;
    std::uint64_t answered_ = 0;
};

// Cells and images written as fast as the pace allows, 10 ms apart, for a minute, the cells in
// parts of half a window at least as the presenter writes them: the terminal is never half a
// second behind, at any rate it reads.
TEST(LinkPace, WhatIsWrittenAheadFollowsWhatTheTerminalReads) {
    for (const double rate : {100.0, 2000.0, 50'000.0}) {
        LinkPace pace;
        SlowTerminal terminal(rate);
        SteadyTime now{1h};
        pace.asked(now);
        terminal.write(0, now, true);
        EXPECT_EQ(pace.room(now, false), 0u) << "nothing before the first answer";
        double worst = 0;
        std::uint64_t written = 0;
        for (int step = 0; step < 6000; ++step, now += 10ms) {
            pace.answered(terminal.answeredBy(now), now);
            // A second of images, then a second of cells, and so on.
            const bool image = step / 100 % 2 == 1;
            const std::size_t room = std::min<std::size_t>(pace.room(now, image), 1 << 20);
            if (room == 0 || (!image && room < pace.window() / 2)) continue;
            pace.wrote(room, now);
            written += room;
            const bool ask = !image && pace.paced(now);
            if (ask) pace.asked(now);
            terminal.write(room, now, ask);
            worst = std::max(worst, terminal.behind(now));
        }
        EXPECT_LT(worst, 0.5) << rate << " bytes a second";
        // And the link is used: a third of what it carries at least.
        EXPECT_GT(static_cast<double>(written), rate * 60 / 3) << rate << " bytes a second";
    }
}

TEST(LinkPace, ATerminalThatNeverAnswersIsNotPaced) {
    LinkPace never;
    never.neverAnswers();
    EXPECT_FALSE(never.paced(SteadyTime{1h}));
    EXPECT_EQ(never.room(SteadyTime{1h}, false), SIZE_MAX);
    LinkPace silent;  // asked, and no answer in time
    silent.asked(SteadyTime{1h});
    EXPECT_TRUE(silent.paced(SteadyTime{1h} + 500ms));
    EXPECT_FALSE(silent.paced(SteadyTime{1h} + LinkPace::kNoAnswer));
}

}  // namespace
}  // namespace tavik::platform
