// The program put together: the command line, then the show on the real machine.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "platform/shared/first_open_presenter.h"
#include "platform/linux/saver/foreign_presenter.h"
#include "platform/linux/process/descriptor_room.h"
#include "platform/linux/host_backend.h"
#include "platform/linux/terminal/picture/terminal_presenter.h"
#include "platform/linux/window/window_presenter.h"
#include "runtime/program.h"
#include "show/driver.h"

namespace {

constexpr int kNoSaverWindowExit = 1;

// The screen saver's window, 0 for the root: --window-id, else under --root (how the daemon runs
// its hacks) the daemon's XSCREENSAVER_WINDOW, else the root. None without either: the show, which
// a variable left in the environment does not change. Exits with a line on standard error for a
// bad XSCREENSAVER_WINDOW.
std::optional<std::uint32_t> SaverWindow(const tavik::app::Options& options) {
    if (options.windowId) return options.windowId;
    if (!options.root) return std::nullopt;
    const char* given = std::getenv("XSCREENSAVER_WINDOW");
    if (given && *given) {
        if (auto id = tavik::app::ParseWindowId(given)) return id;
        std::fprintf(stderr, "tavik: XSCREENSAVER_WINDOW is not a window id: %s\n", tavik::app::Quoted(given).c_str());
        std::exit(kNoSaverWindowExit);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tavik;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const app::Options options = app::ParseOptions(args);
    switch (options.action) {
        case app::Action::Help:
            std::fputs(app::UsageText().c_str(), stdout);
            return 0;
        case app::Action::Version:
            std::fputs(app::VersionText().c_str(), stdout);
            return 0;
        case app::Action::BadUsage:
            std::fprintf(stderr, "%s\n", options.error.c_str());
            return app::kBadUsageExit;
        case app::Action::Show:
            break;
    }
    // Any failure to start (too few descriptors for the keys' wake-up): one line, no show.
    try {
        if (const auto saverWindow = SaverWindow(options)) {
            // The screen saver: the cycle alone in the daemon's window.
            auto backend = platform::OpenHostBackend(
                [id = *saverWindow](platform::KeyQueue& keys) {
                    return std::make_unique<platform::ForeignPresenter>(keys, id);
                },
                platform::HostSettings{.speed = options.speed, .screenSaver = true});
            backend->run([&] { return RunProgram(CycleDriver, *backend); });
        }
        // The screens: for the graphics modes the window, else (or when asked) the terminal; the
        // terminal for the text mode.
        auto backend = platform::OpenHostBackend(
            [&](platform::KeyQueue& keys) -> std::unique_ptr<platform::Presenter> {
                auto terminal = std::make_unique<platform::TerminalPresenter>(keys);
                if (options.inTerminal) return terminal;
                return std::make_unique<platform::FirstOpenPresenter>(
                    std::make_unique<platform::WindowPresenter>(keys, options.displayIndex), std::move(terminal),
                    options.displayIndex >= 0);
            },
            platform::HostSettings{.speed = options.speed});
        backend->run([&] { return RunProgram(ShowDriver, *backend); });
    } catch (const platform::StartFailure& failure) {
        std::fprintf(stderr, "tavik: cannot start: %s\n", failure.what());
        return app::kCannotStartExit;
    }
}
