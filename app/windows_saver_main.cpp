// tavik.scr: the screen saver as Windows runs it. /s the pattern cycle over every monitor, /p HWND
// the preview in the settings dialog's little window, /c (or nothing) the speed's settings.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "platform/windows/gdi_presenter.h"
#include "platform/windows/scr_command_line.h"
#include "platform/windows/speed_dialog.h"
#include "platform/windows/user_settings.h"
#include "platform/windows/windows_host.h"
#include "runtime/program.h"
#include "show/driver.h"

namespace {

constexpr wchar_t kSpeedValue[] = L"Speed";

// The stored speed as --speed reads it; the adapter's own pace when none is stored, or one that
// is not a speed.
double StoredSpeed() {
    const auto text = tavik::platform::ReadUserSetting(kSpeedValue);
    if (!text) return 1.0;
    const std::vector<std::string_view> args{"--speed", *text};
    const tavik::app::Options options = tavik::app::ParseOptions(args);
    return options.action == tavik::app::Action::Show ? options.speed : 1.0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tavik;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const platform::ScrCommand command = platform::ParseScrCommandLine(args);
    switch (command.action) {
        case platform::ScrAction::BadUsage:
            std::fprintf(stderr, "%s\n", command.error.c_str());
            return app::kBadUsageExit;
        case platform::ScrAction::Configure: {
            const std::string current = platform::ReadUserSetting(kSpeedValue).value_or("1");
            if (const auto chosen = platform::AskSpeed(command.window, current)) {
                if (!platform::WriteUserSetting(kSpeedValue, *chosen)) {
                    std::fprintf(stderr, "tavik.scr: the speed could not be stored in the registry\n");
                    return 1;
                }
            }
            return 0;
        }
        case platform::ScrAction::Saver:
        case platform::ScrAction::Preview:
            break;
    }
    const platform::GdiKind kind =
        command.action == platform::ScrAction::Saver ? platform::GdiKind::Saver : platform::GdiKind::Preview;
    auto backend = platform::OpenWindowsHost(
        [&](platform::KeyQueue& keys) {
            return std::make_unique<platform::GdiPresenter>(keys, kind, command.window);
        },
        platform::WindowsHostSettings{.speed = StoredSpeed(), .screenSaver = true});
    backend->run([&] { return RunProgram(CycleDriver, *backend); });
}
