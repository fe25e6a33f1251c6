// The machine in memory: framebuffer and text grid, scripted keys, a virtual clock.
// Its console is the scripted keys and the memory screen; standard output counts as
// redirected, so an error report never waits for a key.
// Modelled pacing runs the window's pace on modelled time instead of real time: the virtual
// clock's reads plus the time the pace would have slept, so a paced run can be watched
// frame by frame (recorded) without waiting for it.
#pragma once

#include <deque>
#include <functional>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>

#include "machine/adapter_pace.h"
#include "machine/backend.h"

namespace tavik::platform {

using namespace machine;

// Keys given as text: each byte one key, except that a 0 byte and the byte after it are one
// extended key (code 0, then the scan code).
std::deque<PcKey> KeysFromText(std::string_view text);

// Line input wanted a key and the script has none left.
struct KeysExhausted : std::runtime_error {
    KeysExhausted() : std::runtime_error("line input is waiting for a key and no scripted key is left") {}
};

struct HeadlessOptions {
    double timeOfDay = 0.0;        // seconds since midnight at start
    std::string keys;              // waiting in the buffer at start
    long keyAtPoll = 0;            // this poll (1-based) finds `lateKey` waiting; 0: never
    std::string lateKey = " ";
    bool paced = false;            // drawing at the window's pace (adapter_pace.h), in real time
    bool realClock = false;        // the host's clocks instead of the virtual one
    bool modelledPace = false;     // the window's pace on modelled time; never sleeps
    // With modelledPace: called whenever modelled time moves on, with the time since the start.
    // The screen then is what the window would show until the next call.
    std::function<void(Nanoseconds)> timePassed = nullptr;
    int readsPerTick = 540;        // virtual clock: tick reads that make one tick
    std::istream* redirectedInput = nullptr;  // standard input that is not the console
    int startupRows = kTextRows;   // text rows of the start-up display
    std::string* output = nullptr; // where standard output goes; the process's own when null
};

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(HeadlessOptions options = {});

    VideoMemory& video() override { return video_; }
    bool canShow(DisplayMode, std::string&) override { return true; }
    void switchMode(DisplayMode) override { startupShown_ = false; }
    void pixelsWritten(std::uint32_t pixels) override;
    void screenCleared() override;
    void paletteChanged() override;
    void textChanged() override {}
    void restoreStartupDisplay() override;
    bool isStartupDisplay() const override;

    std::optional<PcKey> takeKey() override;
    std::optional<PcKey> waitKey() override;
    void discardTypeAhead() override { keys_.clear(); }
    void beforePoll() override;
    void bell() override { ++bells_; }

    ClockReading clock() override;
    std::uint32_t ticks() override;
    void pauseMs(int) override {}

    bool stdinIsConsole() override { return options_.redirectedInput == nullptr; }
    bool stdoutIsConsole() override { return false; }
    std::optional<std::string> readInputLine() override;
    void writeOutput(std::string_view bytes) override;
    void setSystemBreakHandling(bool on) override { systemBreakHandling_ = on; }

    // For tests and tools.
    void pushKeys(std::string_view text);
    long polls() const { return polls_; }
    int bells() const { return bells_; }
    bool systemBreakHandling() const { return systemBreakHandling_; }
    std::uint64_t pixelsWrittenTotal() const { return pixelsWritten_; }
    std::size_t keysWaiting() const { return keys_.size(); }
    // Modelled time since the start: the virtual clock's reads and the modelled pace's waits.
    Nanoseconds modelledTime() const;

private:
    // The pace's timer under modelledPace: its sleeps move modelled time on at once.
    class ModelledTimer final : public PaceTimer {
    public:
        explicit ModelledTimer(HeadlessBackend& backend) : backend_(backend) {}
        SteadyTime now() override { return SteadyTime{} + backend_.modelledTime(); }
        void sleepUntil(SteadyTime when) override;

    private:
        HeadlessBackend& backend_;
    };

    double elapsedSeconds();

    HeadlessOptions options_;
    VideoMemory video_;
    std::deque<PcKey> keys_;
    long polls_ = 0;
    int bells_ = 0;
    bool systemBreakHandling_ = true;
    bool startupShown_ = true;
    std::uint64_t pixelsWritten_ = 0;
    std::uint64_t tickReads_ = 0;   // virtual clock
    std::uint64_t startTickUnits_ = 0;
    SteadyPaceTimer paceTimer_;
    ModelledTimer modelledTimer_{*this};
    Nanoseconds paceWaits_{0};      // modelled pace: the time it would have slept
    std::optional<AdapterPace> pace_;  // when paced
};

}  // namespace tavik::platform
