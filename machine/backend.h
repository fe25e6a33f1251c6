// What the services need of the machine: display adapter, keyboard, clocks and system.
// Every host implements it: the real ones (platform/linux, web, windows) through HostCore, and the
// headless one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/pc_key.h"
#include "machine/video_memory.h"

namespace tavik::machine {

// The services keep no more of a redirected input line than this.
constexpr std::size_t kLongestInputLine = 255;

struct ClockReading {
    int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

// The system timer: 1193182 / 65536 ticks a second.
inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

class Backend {
public:
    virtual ~Backend() = default;

    // The adapter memory. The services write into it directly and then report what they did.
    virtual VideoMemory& video() = 0;

    // Display. switchMode() shows `mode` (memory already laid out by the caller) or returns
    // false, with the reason in `why`, when the display cannot show it.
    virtual bool canShow(DisplayMode mode, std::string& why) = 0;
    virtual void switchMode(DisplayMode mode) = 0;
    // After a call that wrote `pixels` pixels on a graphics screen (0 is allowed).
    virtual void pixelsWritten(std::uint32_t pixels) = 0;
    virtual void screenCleared() = 0;
    virtual void paletteChanged() = 0;
    // After text cells or the text cursor changed in ModeText.
    virtual void textChanged() = 0;
    // Sets the start-up display again at the end of the run, video memory included.
    virtual void restoreStartupDisplay() = 0;
    // True when the display is still the one found at start-up (mode, kind, geometry).
    virtual bool isStartupDisplay() const = 0;

    // Keyboard. takeKey() never waits; waitKey() sleeps until a key arrives, or returns nullopt
    // when the window was closed instead (the close request is then still pending).
    virtual std::optional<PcKey> takeKey() = 0;
    virtual std::optional<PcKey> waitKey() = 0;
    // True once after the user closed the window: the runtime decides what that means.
    virtual bool takeCloseRequest() { return false; }
    virtual void discardTypeAhead() = 0;
    // Counted separately so scripted runs can time a key to a given poll.
    virtual void beforePoll() {}
    virtual void bell() = 0;

    // Clocks.
    virtual ClockReading clock() = 0;
    virtual std::uint32_t ticks() = 0;  // timer ticks since midnight, read afresh
    virtual void pauseMs(int ms) = 0;   // a short pause that keeps the display alive

    // System.
    virtual bool stdinIsConsole() = 0;
    virtual bool stdoutIsConsole() = 0;
    // One line of redirected standard input, without its line end and cut to
    // kLongestInputLine bytes; nullopt at its end before a line is complete.
    virtual std::optional<std::string> readInputLine() = 0;
    // Whether the last readInputLine() ended for a Ctrl+C typed meanwhile, not at the end.
    virtual bool inputLineBroken() { return false; }
    virtual void writeOutput(std::string_view bytes) = 0;
    // The system's own handling of Ctrl+C / Ctrl+Break: off for the run, on again at its end.
    // The rest of the console as found is each host's own way out, for every end alike.
    virtual void setSystemBreakHandling(bool on) = 0;
};

}  // namespace tavik::machine
