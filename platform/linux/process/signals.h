// The signals the program takes over for its run: Ctrl+C as a key, job control, and every
// signal that would end it.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace tavik::platform {

// What the run does with a signal.
enum class SignalRole {
    Untouched,  // its default action does not end the process, or it cannot be caught
    End,        // asks the run to end; the terminal is put back, then the process dies of it
    Crash,      // the process is in an unknown state: the terminal is put back from the handler
    Stop,       // asks the run to pause: the terminal is put back, then the process stops
    Continue,   // the run goes on after a stop: the terminal is taken again
};

// The one table. Real-time signals, SIGIO, SIGINT when not a key: End.
SignalRole RoleOf(int signal);

// The signals that ask for the end or stand for a key and that the show's thread alone takes,
// so that they break its blocking reads: every other thread of the run blocks them.
sigset_t AskingSignals();

// One per process. Signals whose disposition was "ignore" at start (nohup, a background job
// of a shell without job control) stay ignored. SIGPIPE is ignored, so that a write to a pipe
// without a reader fails instead of killing the run. Crash handlers run on an alternate stack,
// so that a stack overflow still puts the terminal back.
class SignalTraps {
public:
    // Throws StartFailure when the process has no descriptor left for its two wake-ups.
    SignalTraps();
    ~SignalTraps();
    SignalTraps(const SignalTraps&) = delete;
    SignalTraps& operator=(const SignalTraps&) = delete;

    // A thread started later calls this once to have an alternate stack of its own.
    static void GiveThreadAnAlternateStack();

    void interruptIsKey(bool on);
    // SIGINTs since the last call.
    int takeInterrupts();
    // The signal that asked the run to end, 0 if none.
    int endRequest() const;
    // A stop asked for (SIGTSTP) or a continue seen (SIGCONT) since the last call.
    bool takeStopRequest();
    bool takeContinued();
    // Readable after any caught signal; for waits that must wake for one.
    int wakeFd() const;
    void drainWake();
    // Readable from the first request to end on, for good: an end signal or startEnding().
    int endFd() const;
    void startEnding() { StartEndingForAll(); }
    // The same for code that has no SignalTraps at hand; -1 and nothing while there are none.
    // StartEndingForAll() is async-signal-safe.
    static int EndFdOfTheRun();
    static void StartEndingForAll();
    // What a crash writes to the terminal (cut at 63 bytes) and the settings it puts back;
    // -1 for none. Both are copied.
    void restoreOnCrash(int terminalFd, const termios& settings, std::string_view bytes);
    void forgetTerminal();
    // What a crash does to the terminal, at most once for all callers; async-signal-safe, for
    // any thread when the run's own end cannot be waited for.
    static void PutTerminalBack();
    // Whether a crash also ends the line the terminal's cursor is on.
    void crashEndsLine(bool on);
    // Whether a crash erases the terminal first: while a picture is drawn on it.
    static void CrashErasesScreen(bool on);
    // Stops the process as SIGTSTP would have; returns once it is continued.
    void stopNow();
    // Dies of `signal` at once, as the parent expects, the other traps left as they are; from
    // any thread, a crash handler's too. The way out's last step.
    [[noreturn]] static void DieNowOf(int signal);
};

}  // namespace tavik::platform
