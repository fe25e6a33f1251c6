/*
 * Turns the parsed action into an exit code: help and version write to standard output and give 0,
 * a refusal writes to standard error and gives kBadUsageExit, and Show gives nullopt.
 */
#include "app/command_answer.h"

#include <cstdio>

namespace tavik::app {

std::optional<int> AnswerWithoutShow(const Options& options, const std::string& usage) {
    switch (options.action) {
        case Action::Help:
            std::fputs(usage.c_str(), stdout);
            return 0;
        case Action::Version:
            std::fputs(VersionText().c_str(), stdout);
            return 0;
        case Action::BadUsage:
            std::fprintf(stderr, "%s\n", options.error.c_str());
            return kBadUsageExit;
        case Action::Show:
            break;
    }
    return std::nullopt;
}

}  // namespace tavik::app
