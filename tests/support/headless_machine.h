// A headless machine to run service calls on, as the program would: a refused call ends the
// run with its report, which lands in `output`.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/headless/headless_backend.h"
#include "runtime/program.h"

namespace tavik::testing {

struct HeadlessMachine {
    explicit HeadlessMachine(platform::HeadlessOptions options = {}) {
        options.output = &output;
        backend = std::make_unique<platform::HeadlessBackend>(std::move(options));
    }

    // Runs `body` as the program; the exit code.
    int run(const std::function<void()>& body) { return RunProgram(body, *backend); }

    machine::VideoMemory& video() { return backend->video(); }
    std::uint8_t pixel(int x, int y) { return video().pixels[y * video().width + x]; }

    std::string output;  // standard output of the run
    std::unique_ptr<platform::HeadlessBackend> backend;
};

}  // namespace tavik::testing
