// The command line Windows gives a screen saver: /s to run, /p HWND to draw the preview into
// the settings dialog's little window, /c (or nothing) for the settings. Windows and its tools
// write these in several forms: /p:HWND and /p HWND, /S and /s, -s. /? asks for the help.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavik::platform {

enum class ScrAction { Configure, Saver, Preview, Help, BadUsage };

struct ScrCommand {
    ScrAction action = ScrAction::Configure;
    std::uintptr_t window = 0;  // /p: the window to draw into; /c: the settings' owner, 0 if none
    std::string error;          // BadUsage: one line, without its line end
};

ScrCommand ParseScrCommandLine(std::span<const std::string_view> args);

}  // namespace tavik::platform
