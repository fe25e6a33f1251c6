/*
 * Cuts a descriptor's bytes into lines through a buffer kept between calls, and writes byte ranges
 * on through short writes and signals.
 */
#include "platform/host/console_io.h"

#include <unistd.h>

#include <cerrno>

namespace tavik::platform {

std::optional<std::string> LineReader::next(const std::function<void()>& interrupted) {
    for (;;) {
        if (auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        if (ended_) return std::nullopt;
        char chunk[4096];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        // The callback runs before the read is tried again, so the caller can act on the signal,
        // even by ending the program.
        if (n < 0 && errno == EINTR) {
            interrupted();
            continue;
        }
        if (n <= 0) {
            ended_ = true;
            continue;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        // After a short write of 3 bytes out of 10, the loop goes on with the other 7.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace tavik::platform
