// How fast the terminal takes what is written to it, told by its own answers: after a picture
// (or the part of one outside an image) the status query (CSI 5 n) is written, and its answer
// comes once the terminal has read everything before it. What may be written is what it will
// read within kAhead at the rate those answers show, so that the terminal never holds much
// more than that: a key's end does not wait for a picture a slow link still carries, and a slow
// link gets fewer pictures, not later ones. Inside an image, where no query can go, the rate
// alone paces the writing. A terminal that does not answer the first query within kNoAnswer is
// not paced, nor is one that answers kQuickAnswers times in a row within kQuick: it takes all,
// and no answer is left to come after the run has given the terminal back.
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
    static constexpr auto kAhead = std::chrono::milliseconds(250);
    static constexpr auto kNoAnswer = std::chrono::seconds(1);
    static constexpr std::size_t kLeast = 128, kFirst = 8192;
    static constexpr auto kQuick = std::chrono::milliseconds(10);
    static constexpr int kQuickAnswers = 3;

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
    // Bytes a second, as measured; 0 until the first answer.
    double rate() const { return rate_; }

private:
    std::size_t window() const;

    struct Asked {
        std::uint64_t upTo;    // bytes written before the query
        SteadyTime at;         // when the first of the bytes since the query before was written
        SteadyTime askedAt;
    };
    std::deque<Asked> asked_;
    std::uint64_t written_ = 0, read_ = 0;  // bytes written, and taken by the terminal as its answers tell
    std::uint64_t answers_ = 0;
    SteadyTime firstSince_{};    // the first write since the last query
    bool writing_ = false;       // bytes written since the last query
    double rate_ = 0;
    bool everAnswered_ = false, unanswered_ = false, quick_ = false;
    int quickInARow_ = 0;
    SteadyTime firstAsked_{};
    SteadyTime imageFrom_{};     // when the allowance inside an image was last given
    double imageAllowance_ = 0;
};

}  // namespace tavik::platform
