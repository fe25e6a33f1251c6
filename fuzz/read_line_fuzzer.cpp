// ReadLine over random keys on the headless machine, in every mode, from any cursor position,
// from the keyboard or from redirected standard input.
//
// Input: a mode byte, a cursor row, a column, a colour, then the keys (a 0 byte and the byte
// after it are one extended key) or, when the mode byte's bit 2 is set, the bytes of standard
// input; its bit 3 gives a prompt. Lines are read until the keys or the input run out.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/headless/headless_backend.h"
#include "runtime/program.h"
#include "runtime/screen_services.h"

namespace {

using namespace tavik;

constexpr std::size_t kHeader = 4;
constexpr std::size_t kMaxLine = 255;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader) return 0;
    const ScreenMode mode = data[0] % 3 == 1 ? Mode320 : data[0] % 3 == 2 ? Mode640 : ModeText;
    const bool redirected = data[0] & 4;
    const std::string rest(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);

    std::istringstream input(rest);
    std::string output;
    platform::HeadlessOptions options{.keys = redirected ? "" : rest, .output = &output};
    if (redirected) options.redirectedInput = &input;
    platform::HeadlessBackend machine(options);

    try {
        RunProgram([&] {
            SetScreenMode(mode);
            const auto& v = machine.video();
            SetColor(data[3] % (mode == Mode640 ? 16 : mode == Mode320 ? 256 : 32));
            LocateCursor(1 + data[1] % v.rows, 1 + data[2] % v.columns);
            for (;;) {
                FUZZ_CHECK(ReadLine(data[0] & 8 ? "? " : "").size() <= kMaxLine);
                tavik::fuzz::CheckVideo(v);
            }
        }, machine);
    } catch (const platform::KeysExhausted&) {
        tavik::fuzz::CheckVideo(machine.video());
    }
    return 0;
}
