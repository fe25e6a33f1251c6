// Observation points for tools: the call trace and the moments worth a snapshot.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavik {

struct ServiceHooks {
    // One line per call of a screen, text or keyboard service by the program, without line end.
    std::function<void(std::string_view)> trace;
    // After ReadLine has its line, before it returns.
    std::function<void()> lineRead;
    // After PollKey took a key, before it returns its text.
    std::function<void(const std::string&)> keyPolled;
};

void SetServiceHooks(ServiceHooks hooks);

}  // namespace tavik
