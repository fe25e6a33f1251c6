// The signals the program takes over for its run: Ctrl+C as a key, and the ones that end it.
#pragma once

#include <termios.h>

namespace tavik::platform {

// One per process. SIGTERM, SIGHUP and SIGQUIT are caught while it lives and ask the run to
// end; SIGINT is caught only while interruptIsKey is on. A crash signal (SIGSEGV, SIGABRT, ...)
// puts the terminal back and kills the process as it would have. SIGPIPE is ignored, so that
// a write to a pipe without a reader fails instead of killing the run.
class SignalTraps {
public:
    SignalTraps();
    ~SignalTraps();
    SignalTraps(const SignalTraps&) = delete;
    SignalTraps& operator=(const SignalTraps&) = delete;

    void interruptIsKey(bool on);
    // SIGINTs since the last call.
    int takeInterrupts();
    // The signal that asked the run to end, 0 if none.
    int endRequest() const;
    // Readable after any caught signal; for waits that must wake for one.
    int wakeFd() const;
    void drainWake();
    // The terminal a crash puts back to `settings`, with attributes reset and the cursor shown;
    // -1 for none. The settings are copied.
    void restoreOnCrash(int terminalFd, const termios& settings);
    void forgetTerminal();
    // Puts back every disposition it changed, then dies of `signal` as the parent expects.
    [[noreturn]] void dieOf(int signal);
};

}  // namespace tavik::platform
