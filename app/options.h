// The command line: what a run is asked to be. Parsing only; nothing here acts.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavik::app {

enum class Action { Show, Help, Version, BadUsage };

// --speed max: the drawing is not held back to the adapter's pace at all.
inline constexpr double kUnpaced = std::numeric_limits<double>::infinity();
inline constexpr double kSlowest = 0.25, kFastest = 16.0;

struct Options {
    Action action = Action::Show;
    std::string error;  // for BadUsage: the one line for standard error, without its line end
    bool inTerminal = false;  // the pictures in the terminal even when a display is there
    double speed = 1.0;  // multiple of the adapter's pace, kSlowest to kFastest, or kUnpaced
    // The screen-saver mode: the pattern cycle alone, in a window made by someone else.
    // --window-id wins over --root: the settings dialog's preview adds it to the daemon's command.
    std::optional<std::uint32_t> windowId;  // --window-id
    bool root = false;                       // --root
    // --saver: the pattern cycle alone in a full-screen window of its own, ended by any input.
    bool saver = false;
    int displayIndex = -1;                   // --display-index: the window's display; -1 the primary
};

// An X window id as --window-id and XSCREENSAVER_WINDOW give it: decimal or 0x hex, not 0.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

// GNU style: long options, `--name=value` or `--name value` for those that take one, and `--`
// before operands. tavik takes no operands. The first error wins; --help and --version win
// over everything after them, as they do in the GNU tools.
Options ParseOptions(std::span<const std::string_view> args);

// `text` in single quotes, as an error line shows what was given: control characters (C0, DEL,
// C1) and bytes that are not UTF-8 escaped (\e, \n, \t, \r, \xHH) and a backslash doubled, so
// that nothing in it acts on the terminal or breaks the line.
std::string Quoted(std::string_view text);

// What --help prints, and what --version prints; both end in a line break.
std::string UsageText();
// tavik.exe's usage: the same show and options, without the X11 screen saver's and the terminal's.
std::string WindowsUsageText();
// tavik.exe's refusal of an option that only the Linux program has: its one line, or empty.
std::string RefusedOnWindows(const Options& options);
std::string VersionText();

inline constexpr int kBadUsageExit = 2;
// The machine does not give what the run needs, such as descriptors to open.
inline constexpr int kCannotStartExit = 1;
// --help or --version could not be written (a full disk, a closed pipe).
inline constexpr int kCannotWriteExit = 1;

}  // namespace tavik::app
