/*
 * Drives a presenter by direct calls: open() starts the pace, offer() fills and presents a frame
 * when one is due, and close() forgets what was shown.
 */
#include "platform/shared/same_thread_screen.h"

#include <utility>

namespace tavik::platform {

using namespace machine;

SameThreadScreen::SameThreadScreen(std::unique_ptr<Presenter> presenter)
    : presenter_(std::move(presenter)), shown_(std::make_unique<Frame>()), before_(std::make_unique<Frame>()) {}

bool SameThreadScreen::open(std::string& why) {
    if (open_) return true;
    open_ = presenter_->open(why);
    if (open_) pace_.start(presenter_->size().refresh);
    return open_;
}

void SameThreadScreen::close() {
    if (!open_) return;
    presenter_->close();
    open_ = haveShown_ = false;
}

void SameThreadScreen::offer(VideoMemory& video, SteadyTime now) {
    if (!open_ || !pace_.due(now)) return;
    // Swapped before filling, so that the frame on the screen stays intact as `before_` and only
    // the older one is overwritten.
    std::swap(shown_, before_);
    filler_.fill(*shown_, video);
    presenter_->present(*shown_, haveShown_ ? before_.get() : nullptr);
    haveShown_ = true;
    pace_.offered(now);
}

}  // namespace tavik::platform
