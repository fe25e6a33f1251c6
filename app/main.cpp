// The program put together: the command line, then the show on the real machine.
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "platform/host/first_open_screen.h"
#include "platform/host/host_backend.h"
#include "platform/host/terminal_picture_screen.h"
#include "platform/host/window_screen.h"
#include "runtime/program.h"
#include "show/driver.h"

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
    // The screens: for the graphics modes the window, else (or when asked) the terminal; the
    // terminal for the text mode.
    auto backend = platform::OpenHostBackend([&](platform::KeyQueue& keys) -> std::unique_ptr<platform::PictureScreen> {
        auto terminal = std::make_unique<platform::TerminalPictureScreen>(keys);
        if (options.inTerminal) return terminal;
        return std::make_unique<platform::FirstOpenScreen>(std::make_unique<platform::WindowScreen>(keys),
                                                           std::move(terminal));
    });
    backend->run([&] { return RunProgram(ShowDriver, *backend); });
}
