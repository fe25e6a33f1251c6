#include "platform/host/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavik::platform {

std::unique_ptr<TerminalDevice> TerminalDevice::OpenControlling() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    termios saved{};
    if (::tcgetattr(fd, &saved) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Keys one by one and unechoed; Ctrl+C still signals, so that it can become a key; Ctrl+Z,
    // Ctrl+S and Ctrl+Q are keys too. Output processing stays as the user had it.
    termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    ::tcsetattr(fd, TCSANOW, &raw);
    return std::unique_ptr<TerminalDevice>(new TerminalDevice(fd, saved));
}

TerminalDevice::TerminalDevice(int fd, const termios& saved) : fd_(fd), saved_(saved) {}

TerminalDevice::~TerminalDevice() {
    restore();
    ::close(fd_);
}

TerminalSize TerminalDevice::size() const {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0) return {0, 0};
    return {ws.ws_row, ws.ws_col};
}

bool TerminalDevice::isSameTerminal(int otherFd) const {
    struct stat mine{}, other{};
    if (::fstat(fd_, &mine) != 0 || ::fstat(otherFd, &other) != 0) return false;
    return S_ISCHR(other.st_mode) && mine.st_rdev == other.st_rdev;
}

void TerminalDevice::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal is gone: nothing more to show on it
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string TerminalDevice::readAvailable() {
    std::string bytes;
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        char buffer[256];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

void TerminalDevice::discardInput() { ::tcflush(fd_, TCIFLUSH); }

void TerminalDevice::restore() {
    if (restored_) return;
    restored_ = true;
    // TCSANOW keeps what was typed ahead for the shell.
    ::tcsetattr(fd_, TCSANOW, &saved_);
}

}  // namespace tavik::platform
