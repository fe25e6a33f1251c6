// A back end that hands every call to a headless machine, so that a test can watch or replace
// just the calls it is about.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace tavik::testing {

class ForwardingBackend : public machine::Backend {
public:
    explicit ForwardingBackend(platform::HeadlessOptions options = {}) : inner(std::move(options)) {}

    machine::VideoMemory& video() override { return inner.video(); }
    bool canShow(machine::DisplayMode mode, std::string& why) override { return inner.canShow(mode, why); }
    void switchMode(machine::DisplayMode mode) override { inner.switchMode(mode); }
    void pixelsWritten(std::uint32_t pixels) override { inner.pixelsWritten(pixels); }
    void screenCleared() override { inner.screenCleared(); }
    void paletteChanged() override { inner.paletteChanged(); }
    void textChanged() override { inner.textChanged(); }
    void restoreStartupDisplay() override { inner.restoreStartupDisplay(); }
    bool isStartupDisplay() const override { return inner.isStartupDisplay(); }

    std::optional<machine::PcKey> takeKey() override { return inner.takeKey(); }
    std::optional<machine::PcKey> waitKey() override { return inner.waitKey(); }
    bool takeCloseRequest() override { return inner.takeCloseRequest(); }
    void discardTypeAhead() override { inner.discardTypeAhead(); }
    void beforePoll() override { inner.beforePoll(); }
    void bell() override { inner.bell(); }

    machine::ClockReading clock() override { return inner.clock(); }
    std::uint32_t ticks() override { return inner.ticks(); }
    void pauseMs(int ms) override { inner.pauseMs(ms); }

    bool stdinIsConsole() override { return inner.stdinIsConsole(); }
    bool stdoutIsConsole() override { return inner.stdoutIsConsole(); }
    std::optional<std::string> readInputLine() override { return inner.readInputLine(); }
    bool inputLineBroken() override { return inner.inputLineBroken(); }
    void writeOutput(std::string_view bytes) override { inner.writeOutput(bytes); }
    void setSystemBreakHandling(bool on) override { inner.setSystemBreakHandling(on); }

    platform::HeadlessBackend inner;
};

// Options of a headless machine whose standard output goes to `output`.
inline platform::HeadlessOptions OutputTo(std::string& output) {
    platform::HeadlessOptions options;
    options.output = &output;
    return options;
}

// Keeps a copy of the screen as it was when the first report reached standard output: the
// state a refused call left, before the end of the program sets the start-up display again.
class ScreenAtReport : public ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;

    void writeOutput(std::string_view bytes) override {
        if (!atReport) atReport = std::make_unique<machine::VideoMemory>(inner.video());
        ForwardingBackend::writeOutput(bytes);
    }

    std::unique_ptr<machine::VideoMemory> atReport;
};

// A machine whose standard input and output can be the console: then reports go onto the
// screen, and an attended console waits for a key. What a report goes through is logged in
// order; the key waited for is a blank, and the text screen as it was then is kept.
class ConsoleBackend : public ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;

    bool stdinIsConsole() override { return inputIsConsole; }
    bool stdoutIsConsole() override { return outputIsConsole; }
    void pauseMs(int ms) override {
        events.push_back("pause");
        ForwardingBackend::pauseMs(ms);
    }
    void discardTypeAhead() override {
        events.push_back("discard");
        ForwardingBackend::discardTypeAhead();
    }
    std::optional<machine::PcKey> waitKey() override {
        events.push_back("wait");
        screenAtWait = std::make_unique<machine::VideoMemory>(inner.video());
        return machine::PcKey{' ', 0x39};
    }
    void writeOutput(std::string_view bytes) override {
        events.push_back("write");
        written += bytes;
    }

    bool inputIsConsole = true;
    bool outputIsConsole = true;
    std::vector<std::string> events;
    std::string written;
    std::unique_ptr<machine::VideoMemory> screenAtWait;
};

}  // namespace tavik::testing
