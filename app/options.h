// The command line: what a run is asked to be. Parsing only; nothing here acts.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavik::app {

enum class Action { Show, Help, Version, BadUsage };

struct Options {
    Action action = Action::Show;
    std::string error;  // for BadUsage: the one line for standard error, without its line end
};

// GNU style: long options, `--name=value` or `--name value` for those that take one, and `--`
// before operands. tavik takes no operands. The first error wins; --help and --version win
// over everything after them, as they do in the GNU tools.
Options ParseOptions(std::span<const std::string_view> args);

// What --help prints, and what --version prints; both end in a line break.
std::string UsageText();
std::string VersionText();

inline constexpr int kBadUsageExit = 2;
// The machine does not give what the run needs, such as descriptors to open.
inline constexpr int kCannotStartExit = 1;

}  // namespace tavik::app
