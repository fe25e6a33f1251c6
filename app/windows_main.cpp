// tavik.exe: the command line, then the whole show on Windows, the farewell in the console.
#include <memory>
#include <string_view>
#include <vector>

#include "app/command_answer.h"
#include "app/options.h"
#include "platform/windows/gdi_presenter.h"
#include "platform/windows/windows_host.h"
#include "runtime/program.h"
#include "show/driver.h"

int main(int argc, char** argv) {
    using namespace tavik;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // Windows' own way to ask a program for its help.
    app::Options options;
    if (args.size() == 1 && args[0] == "/?") {
        options.action = app::Action::Help;
    } else {
        options = app::ParseOptions(args);
    }
    if (options.action == app::Action::Show) {
        if (std::string refused = app::RefusedOnWindows(options); !refused.empty()) {
            options.action = app::Action::BadUsage;
            options.error = std::move(refused);
        }
    }
    if (const auto code = app::AnswerWithoutShow(options, app::WindowsUsageText())) return *code;
    auto backend = platform::OpenWindowsHost(
        [](platform::KeyQueue& keys) {
            return std::make_unique<platform::GdiPresenter>(keys, platform::GdiKind::Show);
        },
        platform::WindowsHostSettings{.speed = options.speed});
    backend->run([&] { return RunProgram(ShowDriver, *backend); });
}
