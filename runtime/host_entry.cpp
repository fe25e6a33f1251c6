// The program on the real machine: the host back end under the services.
#include "platform/host/host_backend.h"
#include "runtime/program.h"

namespace tavik {

int RunOnHost(void (*show)()) {
    auto backend = platform::OpenHostBackend();
    return RunProgram(show, *backend);
}

}  // namespace tavik
