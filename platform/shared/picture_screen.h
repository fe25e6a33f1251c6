// A screen for the graphics modes, as the host back end holds it: the window today; a foreign
// window and the terminal itself plug in beside it.
//
// The show's thread opens, closes and feeds it; its own work (events, conversion, presentation)
// runs in serve(), on the thread that started the program, and never in the show's time.
#pragma once

#include <string>

#include "platform/host_clock.h"
#include "platform/video_memory.h"

namespace tavik::platform {

class PictureScreen {
public:
    virtual ~PictureScreen() = default;

    // Show thread. open() returns once the screen shows (black), or false with the reason (a
    // screen that stands in for another gives the reason for that one with true);
    // close() once it is hidden, its tear-down going on in serve().
    virtual bool open(std::string& why) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Show thread: whether, open, it draws on the terminal, over whatever else is written there.
    virtual bool drawsOnTerminal() const { return false; }
    // The picture changed; offer() hands a copy of `video` over when one is due (at most once
    // a refresh) and goes on at once. nextOffer() is when that can next happen.
    virtual void markChanged() = 0;
    virtual void offer(const VideoMemory& video, SteadyTime now) = 0;
    virtual SteadyTime nextOffer() const = 0;
    // Show thread: out of sight while the process is stopped (SIGTSTP), and back after it.
    // Each returns once done, or after a short while when the display does not answer.
    virtual void hideForStop() {}
    virtual void showAfterStop() {}
    // Any thread: serve() returns soon after.
    virtual void stop() = 0;

    // Main thread: does the screen's work until stop(); then shutDown() closes what is open.
    virtual void serve() = 0;
    virtual void shutDown() = 0;
};

}  // namespace tavik::platform
