// The terminal's keys, read as they come on a thread of their own and put in the key queue:
// nothing else reads the terminal once it runs, and the show's thread never looks for them.
// An unfinished escape sequence or character waits kEscapeWait for the rest. The queries'
// answers are collected for the terminal's record while it asks (TerminalDevice::askOnce).
// Nothing is read while the process is not in the terminal's foreground, nor once the run's
// end is asked for, so that the shell's keys stay the shell's.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/linux/terminal/terminal_device.h"
#include "platform/linux/terminal/terminal_keys.h"
#include "platform/shared/key_queue.h"

namespace tavik::platform {

class TerminalKeyReader final : public TerminalInput {
public:
    // Reads until `stopFd` is readable (the run's end). Throws StartFailure when no thread can
    // be started.
    TerminalKeyReader(TerminalDevice& terminal, KeyQueue& keys, std::optional<HighByteCharacters> highBytes,
                      int stopFd);
    ~TerminalKeyReader() override;  // only once `stopFd` is readable
    TerminalKeyReader(const TerminalKeyReader&) = delete;
    TerminalKeyReader& operator=(const TerminalKeyReader&) = delete;

    // What was typed and not yet taken is dropped, the unfinished part too.
    void discard();
    // The terminal hung up: no key comes from it again.
    bool hungUp() const { return hungUp_.load(std::memory_order_relaxed); }
    // Whether a hangup closes the screen, as a closed window does: when the terminal is all the
    // user had. Any thread.
    void hangupCloses(bool yes) { hangupCloses_.store(yes, std::memory_order_relaxed); }

    std::string collect(std::string_view queries, SteadyTime until, bool (*complete)(std::string_view)) override;
    void give(std::string_view bytes) override;

private:
    void run();
    void decode(std::string_view bytes);  // with the lock held
    void endOfInput();

    TerminalDevice& terminal_;
    KeyQueue& keys_;
    const int stopFd_;
    std::atomic<bool> hungUp_{false}, hangupCloses_{false};

    std::mutex mutex_;
    std::condition_variable collected_;
    TerminalKeyDecoder decoder_;
    bool collecting_ = false;
    std::string collection_;
    SteadyTime lastInput_{};

    std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace tavik::platform
