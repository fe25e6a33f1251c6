#include "platform/linux/terminal/picture/link_pace.h"

#include <algorithm>

namespace tavik::platform {
namespace {

double Seconds(SteadyTime::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

void LinkPace::wrote(std::size_t bytes, SteadyTime now) {
    if (!writing_) writingFrom_ = now;
    writing_ = true;
    written_ += bytes;
    imageAllowance_ -= static_cast<double>(bytes);
}

void LinkPace::asked(SteadyTime now) {
    if (!everAnswered_ && asked_.empty() && answers_ == 0) firstAsked_ = now;
    asked_.push_back({written_, now, writing_ ? writingFrom_ : now});
    writing_ = false;
}

void LinkPace::answered(std::uint64_t total, SteadyTime now) {
    while (answers_ < total && !asked_.empty()) {
        ++answers_;
        const Asked a = asked_.front();
        asked_.pop_front();
        const std::uint64_t bytes = a.upTo - read_;
        read_ = a.upTo;
        const auto delay = now - a.askedAt;
        // Read since the later of their first write and the answer before them: the terminal
        // was busy with these bytes at most that long.
        const double busy = Seconds(now - (everAnswered_ ? std::max(a.writtenFrom, lastAnswer_) : a.writtenFrom));
        if (bytes >= kLeast && busy > 0) {
            const double seen = static_cast<double>(bytes) / busy;
            measured_ = measured_ > 0 ? (measured_ + seen) / 2 : seen;
        }
        lastAnswer_ = now;
        // Only a part that filled the window shows that a larger one would go as fast.
        if (delay <= kAhead && bytes >= window_ / 2) window_ = std::min(window_ * 2, kMost);
        else if (delay > 2 * kAhead) window_ = std::max(window_ / 2, kLeast);
        // A local terminal answers at once whatever the size; a fast link within kQuick for a
        // larger part.
        if (delay < kAtOnce || (bytes >= kQuickBytes && delay < kQuick)) ++quickInARow_;
        else if (bytes >= kQuickBytes || delay >= kQuick) quickInARow_ = 0;
        if (quickInARow_ >= kQuickAnswers && asked_.empty()) quick_ = true;
        everAnswered_ = true;
    }
    answers_ = std::max(answers_, total);
}

bool LinkPace::paced(SteadyTime now) {
    if (quick_) return false;
    if (everAnswered_ || unanswered_ || asked_.empty()) return !unanswered_;
    if (now - firstAsked_ >= kNoAnswer) unanswered_ = true;
    return !unanswered_;
}

double LinkPace::rate() const {
    const double byWindow = static_cast<double>(window_) / Seconds(kAhead);
    return measured_ > 0 ? std::min(measured_, byWindow) : byWindow;
}

std::size_t LinkPace::room(SteadyTime now, bool insideImage) {
    if (!paced(now)) return SIZE_MAX;
    if (!everAnswered_) return 0;  // not before the first answer: how fast it reads is not known
    const std::uint64_t ahead = written_ - read_;
    const std::size_t byWindow = ahead >= window() ? 0 : window() - static_cast<std::size_t>(ahead);
    if (!insideImage) {
        imageFrom_ = now;
        imageAllowance_ = static_cast<double>(byWindow);
        return byWindow;
    }
    // No answer comes from inside an image: the rate paces it, with no more ahead than the
    // terminal reads in kAhead.
    const double most = std::min(static_cast<double>(window()), rate() * Seconds(kAhead));
    imageAllowance_ = std::min(imageAllowance_ + rate() * Seconds(now - imageFrom_), std::max(most, 1.0));
    imageFrom_ = now;
    return static_cast<std::size_t>(std::max(imageAllowance_, 0.0));
}

std::chrono::milliseconds LinkPace::untilRoom() const {
    const double need = std::max(1.0 - imageAllowance_, std::min(64.0, static_cast<double>(window_)));
    return std::chrono::milliseconds(std::clamp(static_cast<long>(need / rate() * 1000) + 1, 1L, 100L));
}

}  // namespace tavik::platform
