// The terminal the program runs on, opened once: put in raw mode while the run has it, written
// and read, handed back to the shell for a stop and at the end; with its record (what the
// environment says of it, and once asked, its answers), which the text screen and the pictures
// both go by.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "machine/host_clock.h"
#include "platform/linux/terminal/terminal_facts.h"

namespace tavik::platform {

class SignalTraps;

// What reads the terminal's input on a thread of its own, once it is given (readBy): the
// queries' answers are then taken from it.
class TerminalInput {
public:
    virtual ~TerminalInput() = default;
    // `queries` written, then the input from before they were until `complete` holds for it
    // or `until` passes, instead of keys.
    virtual std::string collect(std::string_view queries, SteadyTime until, bool (*complete)(std::string_view)) = 0;
    // Bytes typed, to be read as keys before what comes next.
    virtual void give(std::string_view bytes) = 0;
};

class TerminalDevice {
public:
    // The controlling terminal, as found: takeOver() makes it raw. With no
    // controlling terminal, standard output when it is a terminal, for output only: its
    // settings are not ours to change and its keys belong to another session. nullptr when
    // neither; throws StartFailure when no descriptor is left to open it.
    static std::unique_ptr<TerminalDevice> OpenControlling(const TerminalFacts& facts);
    ~TerminalDevice();
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    int fd() const { return fd_; }
    // The descriptor keys come from now, -1 when none can: not the controlling terminal, or
    // the process is not in its foreground (a read would stop it).
    int keyFd() const;
    bool readsKeys() const { return controlling_; }
    // Cells and pixels; 0x0 when the terminal does not tell.
    TerminalSize size() const;
    const TerminalFacts& facts() const { return facts_; }
    // Once: the cell-size and device-attributes queries, their answers waited for (a second at
    // most) and put in the record; what was typed meanwhile is read as keys later. Through the
    // reader when one is given, which also takes answers that come later (answeredLate).
    void askOnce();
    void readBy(TerminalInput* reader);
    // The answers to the status query read so far, any thread; `onAnswer` (empty: none) is
    // called on the reader's thread when one comes.
    std::uint64_t statusAnswers() const { return statusAnswers_.load(std::memory_order_acquire); }
    void statusAnswered(std::uint64_t total);
    // Called when the status query is answered, and when an attributes or cell-size answer
    // comes after askOnce() stopped waiting for it (any thread).
    void onStatusAnswer(std::function<void()> onAnswer);
    // Such answers, read on any thread; takeLateAnswers() puts them in the record, on the
    // thread that reads it, where the record lacks them (the first answers stay); true when
    // the record changed.
    void answeredLate(std::string_view answers);
    bool takeLateAnswers();
    bool isSameTerminal(int otherFd) const;
    // As WriteAll: waits for room while the run goes on, and only the end's time once it ends.
    void write(std::string_view bytes);
    // What has been typed, without waiting; empty when nothing. What was typed before the run
    // took the terminal comes first, with the line ends the cooked terminal made of Enter
    // turned back into the Enter key's CR. `ended`, when given, is set at the end of the input
    // (a hangup).
    std::string readAvailable(bool* ended = nullptr);
    void discardInput();

    // A crash puts back what takeOver() found, after writing `reset`, and a line end when
    // the cursor was left inside a line.
    void guardWith(SignalTraps& signals, std::string_view reset);
    void cursorAtLineStart(bool yes);
    // Raw mode, with the settings as they are now kept to be given back; nothing in the
    // background, whose terminal belongs to the shell. Again after every stop.
    void takeOver();
    // The settings as found by takeOver(), if it changed them, after `lastBytes`. SIGTTOU is
    // held meanwhile, so that a run in the background is not stopped by it.
    void giveBack(std::string_view lastBytes = {});
    // giveBack(), for good: later calls do nothing.
    void restore(std::string_view lastBytes = {});

private:
    TerminalDevice(int fd, bool controlling, const TerminalFacts& facts)
        : fd_(fd), controlling_(controlling), facts_(facts) {}
    bool inForeground() const;
    std::string readNow(bool* ended = nullptr);  // with inputMutex_ held

    int fd_;
    bool controlling_;
    TerminalFacts facts_;
    bool raw_ = false;
    bool restored_ = false;
    termios found_{};
    termios rawSettings_{};
    SignalTraps* signals_ = nullptr;
    std::string reset_;
    std::mutex inputMutex_;  // reads, typedAhead_ and reader_, which other threads use
    std::string typedAhead_;
    TerminalInput* reader_ = nullptr;
    std::atomic<std::uint64_t> statusAnswers_{0};
    std::mutex answerMutex_;  // onAnswer_ and lateAnswers_
    std::string lateAnswers_;
    std::function<void()> onAnswer_;
};

}  // namespace tavik::platform
