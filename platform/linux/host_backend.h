// The real machine: a picture screen for the graphics modes (the window), the terminal for the
// text screen, one key queue for both keyboards, standard input and output as the console, the
// host's clocks and the signals that stand for the break keys.
//
// The show runs on a thread of its own; the thread that calls run() serves the presenter.
// Every end of the run goes through leave(): the screen hidden, the terminal put back, exit.
#pragma once

#include <functional>
#include <memory>

#include "machine/backend.h"
#include "platform/shared/host_core.h"
#include "platform/shared/key_queue.h"
#include "platform/shared/presenter.h"

namespace tavik::platform {

class HostBackend;
class TerminalDevice;
// The presenter of the graphics modes, given the key queue its events go to and the terminal
// (null when there is none), which is opened and probed once for the text screen and the
// pictures alike.
using ScreenMaker = std::function<std::unique_ptr<Presenter>(KeyQueue&, TerminalDevice*)>;

struct HostSettings {
    double speed = 1.0;  // divides the adapter pace's costs; infinity draws unpaced
    // The screen saver: no terminal; SIGINT, SIGTERM and SIGHUP end the run with 0, and a screen
    // that cannot open ends it with one line on standard error and 1.
    bool screenSaver = false;
    // The window's display was named (--display-index): when another screen stands in for the
    // window, a line on standard error says why, as it does for want of descriptors.
    bool windowAsked = false;
};

// Opens the closed standard descriptors first, so that none of the back end's takes their number.
std::unique_ptr<HostBackend> OpenHostBackend(const ScreenMaker& makeScreen, const HostSettings& settings = {});

class HostBackend : public HostCore {
public:
    // Runs `show` on its own thread and serves the screen here; its result is the exit code.
    [[noreturn]] virtual void run(const std::function<int()>& show) = 0;
    // The one way out, from the show's thread: exit with `code`, or die of `signal` when not 0.
    [[noreturn]] virtual void leave(int code, int signal) = 0;

protected:
    using HostCore::HostCore;
};

}  // namespace tavik::platform
