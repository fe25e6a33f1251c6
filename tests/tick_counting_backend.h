// The headless machine with a count of the tick reads its virtual clock has answered: each
// turn of a TickDelay loop reads the tick once, so the count tells the turns of a wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/headless_backend.h"

namespace tavik::testing {

// Puts a counter in front of a headless backend. Each Backend call overridden here goes straight
// on to `inner`, and only the tick read does anything more: it raises `tickReads` before it asks
// `inner`. Display, keys, clock and output therefore live in `inner` alone, and the answers are
// the ones it would give without the wrapper.
class TickCountingBackend final : public platform::Backend {
public:
    explicit TickCountingBackend(platform::HeadlessOptions options = {}) : inner(std::move(options)) {}

    std::uint32_t ticks() override {
        // Only reads made through this object count. When `inner` calls its own ticks(), the call
        // does not come back here and the count stays as it is.
        ++tickReads;
        return inner.ticks();
    }

    platform::VideoMemory& video() override { return inner.video(); }
    bool canShow(platform::DisplayMode mode, std::string& why) override { return inner.canShow(mode, why); }
    void switchMode(platform::DisplayMode mode) override { inner.switchMode(mode); }
    void pixelsWritten(std::uint32_t pixels) override { inner.pixelsWritten(pixels); }
    void screenCleared() override { inner.screenCleared(); }
    void paletteChanged() override { inner.paletteChanged(); }
    void textChanged() override { inner.textChanged(); }
    void restoreStartupDisplay() override { inner.restoreStartupDisplay(); }
    bool isStartupDisplay() const override { return inner.isStartupDisplay(); }
    std::optional<platform::PcKey> takeKey() override { return inner.takeKey(); }
    platform::PcKey waitKey() override { return inner.waitKey(); }
    void discardTypeAhead() override { inner.discardTypeAhead(); }
    void beforePoll() override { inner.beforePoll(); }
    void bell() override { inner.bell(); }
    platform::ClockReading clock() override { return inner.clock(); }
    void pauseMs(int ms) override { inner.pauseMs(ms); }
    bool stdinIsConsole() override { return inner.stdinIsConsole(); }
    bool stdoutIsConsole() override { return inner.stdoutIsConsole(); }
    std::optional<std::string> readInputLine() override { return inner.readInputLine(); }
    void writeOutput(std::string_view bytes) override { inner.writeOutput(bytes); }
    void setSystemBreakHandling(bool on) override { inner.setSystemBreakHandling(on); }
    void restoreConsole() override { inner.restoreConsole(); }

    // Nothing here sets the count back to zero, so the turns of one wait are the count after it
    // less the count before it.
    std::uint64_t tickReads = 0;
    platform::HeadlessBackend inner;
};

}  // namespace tavik::testing
