/*
 * Points the shared services state at a back end, runs the show, and turns the ProgramEnded
 * exception that stops it into the exit code.
 */
#include "runtime/program.h"

#include "runtime/service_hooks.h"
#include "runtime/services_state.h"
#include "runtime/system_services.h"

namespace tavik {

void SetServiceHooks(ServiceHooks hooks) {
    detail::services.hooks = std::move(hooks);
    // Tested on the stored hooks, since the parameter has just been moved from.
    detail::services.tracing = static_cast<bool>(detail::services.hooks.trace);
}

int RunProgram(const std::function<void()>& show, machine::Backend& backend) {
    auto& s = detail::services;
    s.backend = &backend;
    s.video = &backend.video();
    s.foreground = 7;
    s.background = 0;
    s.random = detail::kInitialRandomState;
    backend.setSystemBreakHandling(false);
    try {
        show();
        // A show that simply returns ends here too, so the exit code still comes from the catch
        // below.
        EndProgram();
    } catch (const detail::ProgramEnded& end) {
        return end.exitCode;
    }
}

}  // namespace tavik
