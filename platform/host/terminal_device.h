// The controlling terminal: opened, put in raw mode for the run, written and read, restored.
#pragma once

#include <termios.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/host/terminal_screen.h"

namespace tavik::platform {

class TerminalDevice {
public:
    // The controlling terminal in raw mode, or nullptr when the process has none.
    static std::unique_ptr<TerminalDevice> OpenControlling();
    ~TerminalDevice();
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    int fd() const { return fd_; }
    const termios& settingsAsFound() const { return saved_; }
    TerminalSize size() const;
    bool isSameTerminal(int otherFd) const;
    void write(std::string_view bytes);
    // What has been typed, without waiting; empty when nothing.
    std::string readAvailable();
    void discardInput();
    // Settings as they were at start; later calls do nothing.
    void restore();

private:
    explicit TerminalDevice(int fd, const termios& saved);

    int fd_;
    termios saved_;
    bool restored_ = false;
};

}  // namespace tavik::platform
