// Service scripts: one service call a line, in the trace format.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace tavik::tools {

struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ScriptArg {
    std::string text;  // a bare word, a number, or the bytes of a quoted text
    bool quoted = false;
};

struct ScriptCall {
    int line = 0;
    std::string name;
    std::vector<ScriptArg> args;
};

// Blank lines and lines starting with '#' are skipped; " -> value" at the end is ignored, so
// a trace reads back as a script. Throws ScriptError naming the line it cannot parse.
std::vector<ScriptCall> ParseScript(std::istream& in);

// Runs the calls from the start-up state through the services, printing the trace line of
// every call that returns a value to standard output. Returns the program's exit code.
int RunScript(const std::vector<ScriptCall>& calls, platform::HeadlessBackend& backend);

}  // namespace tavik::tools
