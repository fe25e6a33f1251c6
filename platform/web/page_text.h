// The text screen on the page: the cells drawn in the 8x16 font on the canvas, the blinking ones
// on a layer over it, and the 25 lines as text for reading and copying. Drawn after a change at
// most once the canvas's refresh, on the page's one thread.
#pragma once

#include <memory>
#include <string>

#include "machine/host_clock.h"
#include "platform/shared/frame.h"
#include "platform/shared/offer_pace.h"
#include "machine/video_memory.h"
#include "platform/web/canvas_presenter.h"
#include "platform/web/page.h"

namespace tavik::platform {

using namespace machine;

class PageText {
public:
    explicit PageText(Page& page);

    // The cells changed; `whole`: the canvas showed something else meanwhile.
    void changed(bool whole);
    // Draws `video`'s text screen when a picture is due; nextOffer() is when that can be.
    void offer(const VideoMemory& video, SteadyTime now);
    SteadyTime nextOffer() const { return pace_.next(); }
    // Draws it now, whether due or not.
    void present(const VideoMemory& video, SteadyTime now);
    // The canvas shows another picture from now on: the blink layer goes.
    void hide();

private:
    // What a layer shows and showed before it: the presenter draws the difference. The numbers
    // go on across a forget(), so that a presenter never takes a new picture for one it drew.
    struct Frames {
        std::unique_ptr<Frame> shown = std::make_unique<Frame>(), before = std::make_unique<Frame>();
        std::uint64_t serial = 0;
        bool beforeShown = false;
        // The next frame to fill; after it is filled, present(*shown, previous()).
        Frame& next();
        const Frame* previous() const { return beforeShown ? before.get() : nullptr; }
        void forget() { shown->serial = 0, beforeShown = false; }
    };

    Page& page_;
    CanvasPresenter picture_, blink_;
    bool blinkOpen_ = false;
    OfferPace pace_;
    Frames frames_, blinkFrames_;
    std::string linesShown_;
};

}  // namespace tavik::platform
