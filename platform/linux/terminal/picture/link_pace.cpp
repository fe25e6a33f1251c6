#include "platform/linux/terminal/picture/link_pace.h"

#include <algorithm>

namespace tavik::platform {
namespace {

double Seconds(SteadyTime::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

void LinkPace::wrote(std::size_t bytes, SteadyTime now) {
    if (bytes == 0) return;
    if (!writing_) firstSince_ = now;
    writing_ = true;
    written_ += bytes;
    imageAllowance_ -= static_cast<double>(bytes);
}

void LinkPace::asked(SteadyTime now) {
    if (!writing_) firstSince_ = now;
    writing_ = false;
    if (!everAnswered_ && asked_.empty() && answers_ == 0) firstAsked_ = now;
    asked_.push_back({written_, firstSince_, now});
}

void LinkPace::answered(std::uint64_t total, SteadyTime now) {
    while (answers_ < total && !asked_.empty()) {
        ++answers_;
        const Asked a = asked_.front();
        asked_.pop_front();
        const double bytes = static_cast<double>(a.upTo - read_);
        read_ = a.upTo;
        everAnswered_ = true;
        // From the first byte written to its answer: a rate the link had at least. A small
        // write says little about a fast link, so it never lowers a rate measured before.
        const double seconds = std::max(Seconds(now - a.at), 1e-4);
        const double sample = bytes / seconds;
        if (bytes >= static_cast<double>(window()) / 2 || sample > rate_) rate_ = sample;
        quickInARow_ = now - a.askedAt < kQuick ? quickInARow_ + 1 : 0;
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

std::size_t LinkPace::window() const {
    if (rate_ <= 0) return kFirst;
    return std::max(kLeast, static_cast<std::size_t>(rate_ * Seconds(kAhead)));
}

std::size_t LinkPace::room(SteadyTime now, bool insideImage) {
    if (!paced(now)) return SIZE_MAX;
    const std::uint64_t ahead = written_ - read_;
    const std::size_t byWindow = ahead >= window() ? 0 : window() - static_cast<std::size_t>(ahead);
    if (!insideImage || rate_ <= 0) {
        imageFrom_ = now;
        imageAllowance_ = static_cast<double>(byWindow);
        return byWindow;
    }
    // No answer comes from inside an image: the rate paces it, twice the rate measured so that
    // the answer after it can show a faster link.
    imageAllowance_ = std::min(imageAllowance_ + 2 * rate_ * Seconds(now - imageFrom_), static_cast<double>(window()));
    imageFrom_ = now;
    return static_cast<std::size_t>(std::max(imageAllowance_, 0.0));
}

std::chrono::milliseconds LinkPace::untilRoom() const {
    if (rate_ <= 0) return std::chrono::milliseconds(10);
    const double need = std::max(1.0 - imageAllowance_, 64.0);
    return std::chrono::milliseconds(std::clamp(static_cast<long>(need / (2 * rate_) * 1000) + 1, 1L, 100L));
}

}  // namespace tavik::platform
