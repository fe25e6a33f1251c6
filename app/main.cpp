// The program put together: the command line, then the show on the real machine.
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "platform/host/descriptor_room.h"
#include "platform/host/host_backend.h"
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
    // The screens: the window for the graphics modes, the terminal for the text mode.
    std::unique_ptr<platform::HostBackend> backend;
    try {
        backend = platform::OpenHostBackend(
            [](platform::KeyQueue& keys) { return std::make_unique<platform::WindowScreen>(keys); });
    } catch (const platform::StartFailure& failure) {
        std::fprintf(stderr, "tavik: cannot start: %s\n", failure.what());
        return app::kCannotStartExit;
    }
    backend->run([&] { return RunProgram(ShowDriver, *backend); });
}
