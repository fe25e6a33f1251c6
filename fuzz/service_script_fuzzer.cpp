// The service-script interpreter of tavik-headless over random scripts: parsed, then run on
// the headless machine. Snapshot lines are dropped, since they write files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/headless/headless_backend.h"
#include "tools/service_script.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Results of the calls go to standard output; libFuzzer reports on standard error.
    return std::freopen("/dev/null", "w", stdout) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavik;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<tools::ScriptCall> calls;
    try {
        calls = tools::ParseScript(in);
    } catch (const tools::ScriptError&) {
        return 0;
    }
    std::erase_if(calls, [](const tools::ScriptCall& c) { return c.name == "Snapshot"; });

    std::string output;
    platform::HeadlessBackend machine({.output = &output});
    try {
        FUZZ_CHECK(tools::RunScript(calls, machine) == 0);
    } catch (const platform::KeysExhausted&) {
        tavik::fuzz::CheckVideo(machine.video());
    }
    return 0;
}
