// The real machine on Windows: a picture screen for the graphics modes (GDI windows), the
// console for the text screen, one key queue for the window's and the console's keys, the
// console's break keys, the host's clocks.
//
// The show runs on a thread of its own; the thread that calls run() serves the picture screen.
// Every end of the run goes through leave(): the screen hidden, the console put back, exit.
#pragma once

#include <functional>
#include <memory>

#include "machine/backend.h"
#include "platform/shared/host_core.h"
#include "platform/shared/key_queue.h"
#include "platform/shared/presenter.h"

namespace tavik::platform {

// The presenter of the graphics modes, given the key queue its events go to.
using WindowsScreenMaker = std::function<std::unique_ptr<Presenter>(KeyQueue&)>;

struct WindowsHostSettings {
    double speed = 1.0;  // divides the adapter pace's costs; infinity draws unpaced
    // The screen saver and its preview: no console, a screen that cannot open ends the run with
    // its line (standard error, or a message box) and 1, and max draws a little a picture and
    // sleeps between pictures.
    bool screenSaver = false;
};

class WindowsHost : public HostCore {
public:
    // Runs `show` on its own thread and serves the screen here; its result is the exit code.
    [[noreturn]] virtual void run(const std::function<int()>& show) = 0;
    // The one way out, from the show's thread.
    [[noreturn]] virtual void leave(int code) = 0;

protected:
    using HostCore::HostCore;
};

// Made on the thread that will call run().
std::unique_ptr<WindowsHost> OpenWindowsHost(const WindowsScreenMaker& makeScreen,
                                             const WindowsHostSettings& settings = {});

}  // namespace tavik::platform
