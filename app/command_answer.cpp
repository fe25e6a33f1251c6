#include "app/command_answer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavik::app {
namespace {

// The text on standard output, flushed here so that a full disk or a closed pipe is seen:
// 0, or, said on standard error, kCannotWriteExit.
int Answer(const std::string& text, const char* what) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    const int error = errno;
    std::fprintf(stderr, "tavik: cannot write the %s: %s\n", what,
                 error ? std::strerror(error) : "write error");
    // Nothing of it may be written again at exit.
    std::clearerr(stdout);
    return kCannotWriteExit;
}

}  // namespace

std::optional<int> AnswerWithoutShow(const Options& options, const std::string& usage) {
    switch (options.action) {
        case Action::Help:
            return Answer(usage, "help");
        case Action::Version:
            return Answer(VersionText(), "version");
        case Action::BadUsage:
            std::fprintf(stderr, "%s\n", options.error.c_str());
            return kBadUsageExit;
        case Action::Show:
            break;
    }
    return std::nullopt;
}

}  // namespace tavik::app
