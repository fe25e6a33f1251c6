// How fast the terminal takes what is written to it, told by its own answers: after a picture
// (or the part of one outside an image) the status query (CSI 5 n) is written, and its answer
// comes once the terminal has read everything before it. What may be written ahead of the last
// answer is a window that doubles while answers to parts of half of it or more come within
// kAhead of their query and halves while they take more than twice that, so that the terminal never holds much more than it reads
// in kAhead: a key's end does not wait for a picture a slow link still carries, and a slow link
// gets fewer pictures, not later ones. The window starts at its least, and nothing is written
// ahead of the first answer, which comes once the few bytes before the first query are read.
// Inside an image, where no query can go, the rate the terminal was seen to read at (the
// bytes of a part over the time from their first write, or the answer before, to their
// answer) paces the writing, at most what it reads in kAhead ahead. A terminal that
// did not answer the attributes query, or does not answer the first status query within
// kNoAnswer, is not paced, nor is one that answers kQuickAnswers times in a row within kAtOnce,
// or within kQuick for kQuickBytes or more: it takes all, and no answer is left to come after
// the run has given it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "machine/host_clock.h"

namespace tavik::platform {

using machine::SteadyTime;

inline constexpr std::string_view kStatusQuery = "\x1b[5n";

class LinkPace {
public:
    static constexpr auto kAhead = std::chrono::milliseconds(150);
    static constexpr auto kNoAnswer = std::chrono::seconds(1);
    static constexpr std::size_t kLeast = 32, kMost = 4 << 20;
    static constexpr auto kQuick = std::chrono::milliseconds(50), kAtOnce = std::chrono::milliseconds(10);
    static constexpr std::size_t kQuickBytes = 1024;  // read in kQuick: 20 KB a second at least
    static constexpr int kQuickAnswers = 3;

    // A terminal that never answers is not waited for.
    void neverAnswers() { unanswered_ = true; }
    void wrote(std::size_t bytes, SteadyTime now);
    // The status query was written after what was written so far.
    void asked(SteadyTime now);
    // Answers came: `total` since the start.
    void answered(std::uint64_t total, SteadyTime now);
    // How much may be written now; inside an image, by the rate alone.
    std::size_t room(SteadyTime now, bool insideImage);
    // How long until room() gives some inside an image.
    std::chrono::milliseconds untilRoom() const;
    // Whether the answers pace the writing (not known yet counts as yes).
    bool paced(SteadyTime now);
    std::size_t window() const { return window_; }

private:
    double rate() const;  // bytes a second the terminal reads, as last seen

    struct Asked {
        std::uint64_t upTo;    // bytes written before the query
        SteadyTime askedAt;
        SteadyTime writtenFrom;  // the first of them since the query before
    };
    std::deque<Asked> asked_;
    std::uint64_t written_ = 0, read_ = 0;  // bytes written, and taken by the terminal as its answers tell
    std::uint64_t answers_ = 0;
    std::size_t window_ = kLeast;
    double measured_ = 0;  // bytes a second, 0 until seen
    SteadyTime lastAnswer_{};
    bool writing_ = false;  // bytes written since the last query
    SteadyTime writingFrom_{};
    bool everAnswered_ = false, unanswered_ = false, quick_ = false;
    int quickInARow_ = 0;
    SteadyTime firstAsked_{};
    SteadyTime imageFrom_{};     // when the allowance inside an image was last given
    double imageAllowance_ = 0;
};

}  // namespace tavik::platform
