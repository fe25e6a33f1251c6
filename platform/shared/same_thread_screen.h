// A presenter called at once on the show's own thread, for a host of one thread: when a frame is
// due, a frame of the screen's own is brought up to date from video memory and presented with the
// one before it. The host waits in its own way (the presenter's pump() is not called here).
#pragma once

#include <memory>
#include <string>

#include "platform/shared/frame.h"
#include "platform/shared/frame_filler.h"
#include "platform/shared/offer_pace.h"
#include "platform/shared/presenter.h"
#include "platform/shared/screen.h"

namespace tavik::platform {

using namespace machine;

class SameThreadScreen final : public Screen {
public:
    explicit SameThreadScreen(std::unique_ptr<Presenter> presenter);

    bool open(std::string& why) override;
    void close() override;
    bool isOpen() const override { return open_; }
    bool drawsOnTerminal() const override { return open_ && presenter_->drawsOnTerminal(); }
    void markChanged() override { pace_.markChanged(); }
    void offer(VideoMemory& video, SteadyTime now) override;
    SteadyTime nextOffer() const override { return open_ ? pace_.next() : SteadyTime::max(); }
    SteadyTime nextPicture() const override { return open_ ? pace_.nextPossible() : SteadyTime::max(); }

private:
    const std::unique_ptr<Presenter> presenter_;
    bool open_ = false;
    OfferPace pace_;
    // The frame presented last and the one before it; `before_` is given only while it is what
    // the screen shows.
    std::unique_ptr<Frame> shown_, before_;
    bool haveShown_ = false;
    FrameFiller filler_;
};

}  // namespace tavik::platform
