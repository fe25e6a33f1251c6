// The real machine: a picture screen for the graphics modes (the window), the terminal for the
// text screen, one key queue for both keyboards, the console streams, the host's clocks and
// the signals that stand for the break keys.
//
// The show runs on a thread of its own; the thread that calls run() serves the picture screen.
// Every end of the run goes through leave(): the screen hidden, the terminal put back, exit.
#pragma once

#include <functional>
#include <memory>

#include "platform/backend.h"
#include "platform/host/key_queue.h"
#include "platform/host/picture_screen.h"

namespace tavik::platform {

class HostBackend;
using ScreenMaker = std::function<std::unique_ptr<PictureScreen>(KeyQueue&)>;

// Opens the closed standard descriptors first, so that none of the back end's takes their number.
std::unique_ptr<HostBackend> OpenHostBackend(const ScreenMaker& makeScreen);

class HostBackend : public Backend {
public:
    // Runs `show` on its own thread and serves the screen here; its result is the exit code.
    [[noreturn]] virtual void run(const std::function<int()>& show) = 0;
    // The one way out, from the show's thread: exit with `code`, or die of `signal` when not 0.
    [[noreturn]] virtual void leave(int code, int signal) = 0;
};

}  // namespace tavik::platform
