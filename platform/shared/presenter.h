// What shows the graphics picture on one kind of screen (a window, a foreign window, a terminal,
// a canvas): five calls, all on one thread, the one that made it. A host with threads runs it
// under ScreenHandover on its main thread; a host of one thread under SameThreadScreen, on the
// show's. Its events (keys, a close request) go to the KeyQueue it was made with.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/shared/frame.h"

namespace tavik::platform {

// How a screen's reason for not opening starts when the display is there but its colours cannot
// be drawn (8-bit PseudoColor): worth a line even where the window was not asked for.
inline constexpr std::string_view kUndrawableColours = "the display's colours are ";

struct ScreenSize {
    int width = 0, height = 0;  // in the screen's own units: pixels, or a terminal's cells
    // How often a new picture is worth taking: the display's refresh, or what a terminal can take.
    std::chrono::nanoseconds refresh{16'666'667};
    friend bool operator==(ScreenSize, ScreenSize) = default;
};

class Presenter {
public:
    virtual ~Presenter() = default;

    // Shows the screen, black; again after close(). False with the reason when it cannot; a
    // presenter that stands in for another may give that one's reason with true.
    virtual bool open(std::string& why) = 0;
    // Shows `frame`. `before` is the frame presented before it, or null: where it is what the
    // screen shows, only the difference need be drawn. Both stay unchanged until the next
    // present() or close(), so the presenter may keep pointers to them (an exposure redraws
    // the last) and needs no copy of its own.
    virtual void present(const Frame& frame, const Frame* before) = 0;
    // Handles the screen's events, waiting at most `timeout` for them, or until wake(). Called
    // from the first open() on, also while closed.
    virtual void pump(std::chrono::milliseconds timeout) = 0;
    // Its size now; when it changes, the last frame is presented again.
    virtual ScreenSize size() const = 0;
    // Out of sight; open() shows it again.
    virtual void close() = 0;

    // Any thread: the pump() in progress, or the next, returns at once. A host of one thread
    // never calls it.
    virtual void wake() {}
    // Any thread: whether it draws on the terminal, over whatever else is written there.
    virtual bool drawsOnTerminal() const { return false; }
};

}  // namespace tavik::platform
