/*
 * Serves console input and output straight from the standard descriptors, each tested with isatty
 * when asked. Input lines come through one LineReader, which keeps bytes read ahead between calls.
 */
#include "platform/linux/process/console_streams.h"

#include <unistd.h>

#include "platform/backend.h"

namespace tavik::platform {

ConsoleStreams::ConsoleStreams() : stdinLines_(STDIN_FILENO, kLongestInputLine) {}

bool ConsoleStreams::stdinIsConsole() const { return ::isatty(STDIN_FILENO) == 1; }

bool ConsoleStreams::stdoutIsConsole() const { return ::isatty(STDOUT_FILENO) == 1; }

std::optional<std::string> ConsoleStreams::readLine(const std::function<void()>& afterRead) {
    auto line = stdinLines_.next(afterRead);
    // No line with failure() at 0 is a plain end of input, and nothing is reported.
    if (!line && stdinLines_.failure()) ReportUnreadableInput(stdinLines_.failure());
    return line;
}

void ConsoleStreams::write(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

}  // namespace tavik::platform
