// tavik.scr: the screen saver as Windows runs it. /s the pattern cycle over every monitor, /p HWND
// the preview in the settings dialog's little window, /c (or nothing) the speed's settings, /? the
// help. A program without a console: what it says goes to a message box when it has no stream.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "platform/windows/gdi_presenter.h"
#include "platform/windows/scr_command_line.h"
#include "platform/windows/speed_dialog.h"
#include "platform/windows/user_message.h"
#include "platform/windows/user_settings.h"
#include "platform/windows/windows_host.h"
#include "runtime/program.h"
#include "show/driver.h"

namespace {

constexpr wchar_t kSpeedValue[] = L"Speed";

constexpr std::string_view kHelp =
    "tavik.scr, the tavik screen saver: a cycle of random figures.\n"
    "\n"
    "  /s           runs the screen saver\n"
    "  /p HWND      draws its preview into the window HWND\n"
    "  /c, nothing  the settings: the speed of the drawing\n"
    "  /?           this help\n"
    "\n"
    "A key, a mouse button, the wheel or a move of the mouse ends the screen saver.";

// The text as --speed reads it: nullopt when it is not a speed.
std::optional<double> SpeedOf(std::string_view text) {
    const std::vector<std::string_view> args{"--speed", text};
    const tavik::app::Options options = tavik::app::ParseOptions(args);
    if (options.action != tavik::app::Action::Show) return std::nullopt;
    return options.speed;
}

// The adapter's own pace when no speed is stored, or one that is not a speed.
double StoredSpeed() {
    const auto text = tavik::platform::ReadUserSetting(kSpeedValue);
    return text ? SpeedOf(*text).value_or(1.0) : 1.0;
}

int Configure(std::uintptr_t owner) {
    using namespace tavik::platform;
    const std::optional<std::string> stored = ReadUserSetting(kSpeedValue);
    const SpeedStart start = StartStep(stored.has_value(), stored ? SpeedOf(*stored) : std::nullopt);
    const auto chosen = AskSpeed(owner, start, stored.value_or(""));
    if (chosen && !WriteUserSetting(kSpeedValue, *chosen)) {
        TellUser("tavik.scr: the speed could not be stored in the registry", MessageKind::Error);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tavik;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const platform::ScrCommand command = platform::ParseScrCommandLine(args);
    switch (command.action) {
        case platform::ScrAction::BadUsage:
            platform::TellUser(command.error, platform::MessageKind::Error);
            return app::kBadUsageExit;
        case platform::ScrAction::Help:
            platform::TellUser(kHelp, platform::MessageKind::Information);
            return 0;
        case platform::ScrAction::Configure:
            return Configure(command.window);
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
