// The one way the process ends once the run has begun, whoever ends it: the run's own end, the
// deadline for an end the display holds up, the lost display, and a crash. The first to claim
// the end puts the terminal back and ends the process; a later one parks for good, except a
// crash, which ends the process whatever the others are doing.
#pragma once

#include <chrono>
#include <mutex>
#include <string_view>
#include <thread>

namespace tavik::platform {

class SignalTraps;

// The connection to the display was lost.
inline constexpr int kLostDisplayExit = 3;

// Dies of `signal` when not 0, else exits with `code`; `line`, when given, goes to standard
// error once the terminal is back.
struct Ending {
    int code = 0;
    int signal = 0;
    std::string_view line = {};
};
constexpr Ending ExitWith(int code, std::string_view line = {}) { return Ending{code, 0, line}; }
constexpr Ending DeathBy(int signal) { return Ending{0, signal, {}}; }

enum class EndBy {
    Run,     // the run is over: `putBack(context)` gives the terminal and the streams back
    Sudden,  // the run's own end cannot be waited for: the terminal from what the traps keep
    Crash,   // from a crash handler: async-signal-safe, and it never parks
};

[[noreturn]] void End(const Ending& ending, EndBy by, void (*putBack)(void*) = nullptr, void* context = nullptr);

// Whether the end is claimed: the terminal is then not to be taken again.
bool EndIsClaimed();

// For a thread whose part is over (the show's, once it has asked for the end): until the
// process ends.
[[noreturn]] void Park();

// The terminal put back, "tavik: lost the connection to the display", kLostDisplayExit. From
// the thread that found the display gone.
[[noreturn]] void EndForLostDisplay();

// How an end is asked for, and a thread that ends the run suddenly when its own end is not over
// within kDeadline of the request (a signal, or begin()).
class WayOut {
public:
    static constexpr auto kDeadline = std::chrono::milliseconds(700);

    // `signalsExitCleanly`: a signal that asks for the end ends the run with exit code 0 (the
    // screen saver's way), not by dying of it.
    WayOut(SignalTraps& signals, bool signalsExitCleanly);
    // Only at the end of a test: the process ends otherwise while the thread waits.
    ~WayOut();
    WayOut(const WayOut&) = delete;
    WayOut& operator=(const WayOut&) = delete;

    // What a signal that asks for the end makes of it.
    Ending forSignal(int signal) const;
    // The run's own end has begun: the end that the deadline keeps to, too.
    void begin(const Ending& ending);
    // What begin() was given; else what the signal asks for.
    Ending asked() const;

private:
    void watch();

    SignalTraps& signals_;
    const bool signalsExitCleanly_;
    mutable std::mutex mutex_;
    bool begun_ = false;
    bool over_ = false;
    Ending asked_;
    std::thread thread_;
};

}  // namespace tavik::platform
