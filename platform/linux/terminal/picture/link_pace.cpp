#include "platform/linux/terminal/picture/link_pace.h"

#include <algorithm>

namespace tavik::platform {
namespace {

double Seconds(SteadyTime::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

void LinkPace::wrote(std::size_t bytes) {
    written_ += bytes;
    imageAllowance_ -= static_cast<double>(bytes);
}

void LinkPace::asked(SteadyTime now) {
    if (!everAnswered_ && asked_.empty() && answers_ == 0) firstAsked_ = now;
    asked_.push_back({written_, now});
}

void LinkPace::answered(std::uint64_t total, SteadyTime now) {
    while (answers_ < total && !asked_.empty()) {
        ++answers_;
        const Asked a = asked_.front();
        asked_.pop_front();
        const std::uint64_t bytes = a.upTo - read_;
        read_ = a.upTo;
        everAnswered_ = true;
        const auto delay = now - a.askedAt;
        if (delay <= kAhead) window_ = std::min(window_ * 2, kMost);
        else if (delay > 2 * kAhead) window_ = std::max(window_ / 2, kLeast);
        // A local terminal answers at once whatever the size; a fast link within kQuick for a
        // larger part.
        if (delay < kAtOnce || (bytes >= kQuickBytes && delay < kQuick)) ++quickInARow_;
        else if (bytes >= kQuickBytes || delay >= kQuick) quickInARow_ = 0;
        if (quickInARow_ >= kQuickAnswers && asked_.empty()) quick_ = true;
    }
    answers_ = std::max(answers_, total);
}

bool LinkPace::paced(SteadyTime now) {
    if (quick_) return false;
    if (everAnswered_ || unanswered_ || asked_.empty()) return !unanswered_;
    if (now - firstAsked_ >= kNoAnswer) unanswered_ = true;
    return !unanswered_;
}

double LinkPace::rate() const { return static_cast<double>(window_) / Seconds(kAhead); }

std::size_t LinkPace::room(SteadyTime now, bool insideImage) {
    if (!paced(now)) return SIZE_MAX;
    const std::uint64_t ahead = written_ - read_;
    const std::size_t byWindow = ahead >= window() ? 0 : window() - static_cast<std::size_t>(ahead);
    if (!insideImage) {
        imageFrom_ = now;
        imageAllowance_ = static_cast<double>(byWindow);
        return byWindow;
    }
    // No answer comes from inside an image: the rate paces it, twice the rate measured so that
    // the answer after it can show a faster link.
    imageAllowance_ = std::min(imageAllowance_ + 2 * rate() * Seconds(now - imageFrom_), static_cast<double>(window()));
    imageFrom_ = now;
    return static_cast<std::size_t>(std::max(imageAllowance_, 0.0));
}

std::chrono::milliseconds LinkPace::untilRoom() const {
    const double need = std::max(1.0 - imageAllowance_, 64.0);
    return std::chrono::milliseconds(std::clamp(static_cast<long>(need / (2 * rate()) * 1000) + 1, 1L, 100L));
}

}  // namespace tavik::platform
