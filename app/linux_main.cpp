// The program put together: the command line, then the show on the real machine.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

#include "app/command_answer.h"
#include "app/options.h"
#include "platform/shared/first_open_presenter.h"
#include "platform/linux/saver/foreign_presenter.h"
#include "platform/linux/process/start_failure.h"
#include "platform/linux/host_backend.h"
#include "platform/linux/terminal/picture/terminal_presenter.h"
#include "platform/linux/window/window_presenter.h"
#include "runtime/program.h"
#include "show/driver.h"

namespace {

constexpr int kNoSaverWindowExit = 1;

// The screen saver's window, 0 for the root: --window-id, else under --root (how the daemon runs
// its hacks) the daemon's XSCREENSAVER_WINDOW, else the root. None without either: the show, which
// a variable left in the environment does not change. A bad XSCREENSAVER_WINDOW: none, and the
// line for standard error in `error`.
std::optional<std::uint32_t> SaverWindow(const tavik::app::Options& options, std::string& error) {
    if (options.windowId) return options.windowId;
    if (!options.root) return std::nullopt;
    const char* given = std::getenv("XSCREENSAVER_WINDOW");
    if (given && *given) {
        if (auto id = tavik::app::ParseWindowId(given)) return id;
        error = "tavik: XSCREENSAVER_WINDOW is not a window id: " + tavik::app::Quoted(given);
        return std::nullopt;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tavik;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const app::Options options = app::ParseOptions(args);
    if (const auto code = app::AnswerWithoutShow(options, app::UsageText())) return *code;
    std::string badWindow;
    const auto saverWindow = SaverWindow(options, badWindow);
    if (!badWindow.empty()) {
        std::fprintf(stderr, "%s\n", badWindow.c_str());
        return kNoSaverWindowExit;
    }
    // Any failure to start (too few descriptors for the keys' wake-up): one line, no show. The
    // run itself never returns here: it ends through the way out.
    try {
        if (saverWindow) {
            // The screen saver: the cycle alone in the daemon's window.
            auto backend = platform::OpenHostBackend(
                [id = *saverWindow](platform::KeyQueue& keys, platform::TerminalDevice*) {
                    return std::make_unique<platform::ForeignPresenter>(keys, id);
                },
                platform::HostSettings{.speed = options.speed, .screenSaver = true});
            backend->run([&] { return RunProgram(CycleDriver, *backend); });
        }
        if (options.saver) {
            // The screen saver for an idle daemon: the cycle alone in a window of its own.
            auto backend = platform::OpenHostBackend(
                [&](platform::KeyQueue& keys, platform::TerminalDevice*) {
                    return std::make_unique<platform::WindowPresenter>(keys, options.displayIndex,
                                                                       platform::WindowUse::Saver);
                },
                platform::HostSettings{.speed = options.speed, .screenSaver = true});
            backend->run([&] { return RunProgram(CycleDriver, *backend); });
        }
        // The screens: for the graphics modes the window, else (or when asked) the terminal; the
        // terminal for the text mode.
        auto backend = platform::OpenHostBackend(
            [&](platform::KeyQueue& keys, platform::TerminalDevice* device) -> std::unique_ptr<platform::Presenter> {
                auto terminal = std::make_unique<platform::TerminalPresenter>(device);
                if (options.inTerminal) return terminal;
                return std::make_unique<platform::FirstOpenPresenter>(
                    std::make_unique<platform::WindowPresenter>(keys, options.displayIndex), std::move(terminal));
            },
            platform::HostSettings{.speed = options.speed, .windowAsked = options.displayIndex >= 0});
        backend->run([&] { return RunProgram(ShowDriver, *backend); });
    } catch (const platform::StartFailure& failure) {
        std::fprintf(stderr, "tavik: cannot start: %s\n", failure.what());
        return app::kCannotStartExit;
    }
}
