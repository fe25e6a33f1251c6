/*
 * Passes whole lines in from standard input and bytes out to standard output, one LineReader
 * keeping what was read ahead from call to call.
 */
#include "platform/linux/process/redirected_console.h"

#include <unistd.h>

#include "machine/backend.h"

namespace tavik::platform {

using namespace machine;

RedirectedConsole::RedirectedConsole() : stdinLines_(STDIN_FILENO, kLongestInputLine) {}

// Asked anew at each call; isatty gives 0 for a pipe, a file or a closed descriptor.
bool RedirectedConsole::stdinIsConsole() const { return ::isatty(STDIN_FILENO) == 1; }

bool RedirectedConsole::stdoutIsConsole() const { return ::isatty(STDOUT_FILENO) == 1; }

std::optional<std::string> RedirectedConsole::readLine(const std::function<void()>& afterRead,
                                                       const std::function<bool()>& stop) {
    return stdinLines_.next(afterRead, stop);
}

void RedirectedConsole::write(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

}  // namespace tavik::platform
