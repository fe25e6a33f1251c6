/*
 * Turns the arguments into one ScrCommand. The first holds the option letter and perhaps a handle
 * after a colon; otherwise the second may be the handle. Leftover arguments are refused first,
 * then an unknown letter, then a wrong handle, and the first failure is the one reported.
 */
#include "platform/windows/scr_command_line.h"

#include <charconv>

namespace tavik::platform {
namespace {

ScrCommand Bad(std::string why) { return {ScrAction::BadUsage, 0, "tavik.scr: " + why + "; try /s, /p HWND or /c"}; }

// A window handle as a decimal number; Windows' own are never 0.
bool ParseHandle(std::string_view text, std::uintptr_t& handle) {
    // Parsing stops at the first character that is no digit, so "12x" yields 12 but fails the end
    // check; a number too large fails through ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), handle);
    return !text.empty() && ec == std::errc{} && end == text.data() + text.size() && handle != 0;
}

}  // namespace

ScrCommand ParseScrCommandLine(std::span<const std::string_view> args) {
    if (args.empty()) return {};
    const std::string_view first = args[0];
    if (first == "/?" || first == "-?") {
        if (args.size() > 1) return Bad("unexpected argument '" + std::string(args[1]) + "'");
        return {ScrAction::Help, 0, {}};
    }
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return Bad("unexpected argument '" + std::string(first) + "'");
    // Setting bit 0x20 turns 'S' (0x53) into 's' (0x73).
    const char letter = static_cast<char>(first[1] | 0x20);  // either case
    std::string_view handleText;
    bool handleGiven = false;
    if (first.size() > 2) {
        if (first[2] != ':') return Bad("unknown option '" + std::string(first) + "'");
        // "/p:" gives an empty handle that still counts as given: ParseHandle refuses it, and a
        // following argument is not taken instead.
        handleText = first.substr(3);
        handleGiven = true;
    }
    std::size_t used = 1;
    // After "/s 5" the 5 stays unused and is refused as unexpected; only "/s:5" reaches the window
    // check below.
    if (!handleGiven && args.size() > 1 && (letter == 'p' || letter == 'c')) {
        handleText = args[1];
        handleGiven = true;
        used = 2;
    }
    if (args.size() > used) return Bad("unexpected argument '" + std::string(args[used]) + "'");

    ScrCommand command;
    switch (letter) {
        case 's': command.action = ScrAction::Saver; break;
        case 'p': command.action = ScrAction::Preview; break;
        case 'c': command.action = ScrAction::Configure; break;
        default: return Bad("unknown option '" + std::string(first) + "'");
    }
    if (command.action == ScrAction::Saver && handleGiven) return Bad("/s takes no window");
    if (command.action == ScrAction::Preview && !handleGiven) return Bad("/p needs the window to draw into");
    if (handleGiven && !ParseHandle(handleText, command.window))
        return Bad("not a window handle: '" + std::string(handleText) + "'");
    return command;
}

}  // namespace tavik::platform
