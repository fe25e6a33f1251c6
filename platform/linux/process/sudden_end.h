// The end for when the run's own way out cannot be waited for: the display is gone, or does not
// answer while the process is asked to end. The terminal is then put back from what the signal
// traps keep, which is safe from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace tavik::platform {

class SignalTraps;

// The connection to the display was lost.
inline constexpr int kLostDisplayExit = 3;

// True for the first caller only, which then ends the process; the others must not touch the
// terminal again.
bool ClaimTheEnd();
// Whether some caller has: the terminal is then not to be taken again.
bool EndIsClaimed();

// The terminal put back, "tavik: lost the connection to the display" on standard error, exit
// code kLostDisplayExit. From the thread that found the display gone; never returns.
[[noreturn]] void EndForLostDisplay();

// A thread that watches every end: one that is not over within kEndDeadline of its request
// (a signal, or arm() by the way out) is finished here.
class EndDeadline {
public:
    static constexpr auto kEndDeadline = std::chrono::milliseconds(700);

    // `signalsExitCleanly`: an asking signal ends the run with exit code 0 (the screen saver's
    // way), not by dying of it.
    EndDeadline(SignalTraps& signals, bool signalsExitCleanly);
    ~EndDeadline();
    EndDeadline(const EndDeadline&) = delete;
    EndDeadline& operator=(const EndDeadline&) = delete;

    // The way out has begun: exit with `code` when it is not over in time.
    void arm(int code);

private:
    void watch();

    SignalTraps& signals_;
    const bool signalsExitCleanly_;
    std::atomic<int> code_{0};
    std::thread thread_;
};

}  // namespace tavik::platform
