// Running the program: start-up of the services, the show, the end.
#pragma once

#include <functional>

#include "machine/backend.h"

namespace tavik {

// Starts the services on `backend` (start-up display state read, random state initial,
// system break handling off), runs `show`, and returns the exit code it ended with.
// EndProgram and every refused service end the run from anywhere inside `show`.
int RunProgram(const std::function<void()>& show, machine::Backend& backend);

}  // namespace tavik
