// Where a host's pictures go, as the show's thread sees it: opened and closed, told of each
// change, and offered the video memory at every call, of which it takes a frame only when one is
// due (after a change, at most once the presenter's refresh), copying the damage since the frame
// it filled last and starting the damage afresh. ScreenHandover gives the frame to a presenter on
// another thread; SameThreadScreen presents it at once, for a host of one thread.
#pragma once

#include <string>

#include "machine/steady_time.h"
#include "machine/video_memory.h"

namespace tavik::platform {

using namespace machine;

class Screen {
public:
    virtual ~Screen() = default;

    // Returns once the screen shows (black), or false with the reason (a presenter that stands
    // in for another gives that one's with true); close() once it is out of sight.
    virtual bool open(std::string& why) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Open, and drawing on the terminal.
    virtual bool drawsOnTerminal() const = 0;
    virtual void markChanged() = 0;
    virtual void offer(VideoMemory& video, SteadyTime now) = 0;
    // When offer() can next take a copy; the far future while nothing changed.
    virtual SteadyTime nextOffer() const = 0;
    // When it could, were the picture changed by then: while the show draws, when the next
    // picture is due. The far future while closed.
    virtual SteadyTime nextPicture() const { return nextOffer(); }
};

}  // namespace tavik::platform
