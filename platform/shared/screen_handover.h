// A presenter served on the main thread for the show's thread: the one handover between them.
// The show's thread asks (open, close, a stop and the continue after it) and offers frames;
// serve() does the presenter's work until stop(). A frame is brought up to date from video
// memory by copying its damage only, into a frame of the handover's own; frames not yet taken
// are replaced by the newer one, whose damage then takes in theirs, and the last one offered is
// always presented.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/shared/frame.h"
#include "platform/shared/frame_filler.h"
#include "platform/shared/offer_pace.h"
#include "machine/host_clock.h"
#include "machine/video_memory.h"
#include "platform/shared/presenter.h"
#include "platform/shared/screen.h"

namespace tavik::platform {

using namespace machine;

class ScreenHandover final : public Screen {
public:
    explicit ScreenHandover(std::unique_ptr<Presenter> presenter);

    // The show's thread: the screen's calls (screen.h). A stop's hiding and showing again wait
    // at most half a second for a display that does not answer.
    bool open(std::string& why) override;
    void close() override;
    bool isOpen() const override { return open_; }
    bool drawsOnTerminal() const override { return open_ && presenter_->drawsOnTerminal(); }
    void markChanged() override { pace_.markChanged(); }
    void offer(VideoMemory& video, SteadyTime now) override;
    SteadyTime nextOffer() const override;
    SteadyTime nextPicture() const override { return open_ ? pace_.nextPossible() : SteadyTime::max(); }
    void hideForStop();
    void showAfterStop();
    // Any thread: serve() returns soon after.
    void stop();

    // The main thread: the presenter's work until stop(); then shutDown() closes it.
    void serve();
    void shutDown();

private:
    struct Requests {
        bool open = false, close = false, hide = false, reveal = false, stop = false;
        bool any() const { return open || close || hide || reveal || stop; }
    };
    // Adds `add` and wakes the main thread; with `limit`, waits that long at most for the
    // answer, else until it comes.
    void ask(const Requests& add, std::optional<std::chrono::milliseconds> limit = std::nullopt);
    void post(const Requests& add);
    // An answer; to an open request, with its result.
    void reply(std::optional<std::pair<bool, std::string>> opened = std::nullopt);
    void take(const Requests& work);  // the main thread's answer to the requests

    const std::unique_ptr<Presenter> presenter_;

    // Shared between the threads, under mutex_.
    std::mutex mutex_;
    std::condition_variable mainWakes_, replied_;
    Requests requests_;
    unsigned replies_ = 0;
    bool openResult_ = false;
    std::string openWhy_;
    std::chrono::nanoseconds refresh_{16'666'667};
    std::unique_ptr<Frame> pending_;
    bool framePending_ = false;

    // The show's thread only.
    bool open_ = false;
    OfferPace pace_;
    std::unique_ptr<Frame> filling_;
    FrameFiller filler_;

    // The main thread only.
    std::unique_ptr<Frame> shown_, before_;  // the frames the presenter was last given
    bool haveShown_ = false;
    bool presenting_ = false;   // the presenter is open
    bool hiddenForStop_ = false;
    bool everOpened_ = false;   // from then on the presenter's pump() is the main thread's wait
    ScreenSize size_{};
};

}  // namespace tavik::platform
