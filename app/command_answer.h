// The answers a command line gets without a show: the usage, the version, or why it is refused.
#pragma once

#include <optional>
#include <string>

#include "app/options.h"

namespace tavik::app {

// Writes the answer `options` asks for (`usage` is the host's usage text) and returns the exit
// code; nullopt when the options ask for the show.
std::optional<int> AnswerWithoutShow(const Options& options, const std::string& usage);

}  // namespace tavik::app
