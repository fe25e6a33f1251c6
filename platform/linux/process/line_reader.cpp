/*
 * Cuts a byte stream into lines through one fixed buffer that outlives each call. Bytes read past
 * a line end serve the next call before anything more is read. Once the input has ended or failed,
 * that is remembered and the descriptor is not read again.
 */
#include "platform/linux/process/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/linux/process/descriptor_room.h"

namespace tavik::platform {

std::optional<std::string> LineReader::next(const std::function<void()>& afterRead,
                                            const std::function<bool()>& stop) {
    std::string line;
    bool cut = false;
    for (;;) {
        // Only the bytes not yet searched: a long line costs its length once.
        if (start_ < end_) {
            const char* from = chunk_ + start_;
            const auto* lineEnd = static_cast<const char*>(std::memchr(from, '\n', end_ - start_));
            const std::size_t taken = lineEnd ? static_cast<std::size_t>(lineEnd - from) : end_ - start_;
            // With longest_ at 5, a line of 7 bytes gives taken 7 and kept 5; its later pieces
            // keep 0.
            const std::size_t kept = std::min(taken, longest_ - line.size());
            line.append(from, kept);
            cut = cut || kept < taken;
            start_ += taken;
            if (lineEnd) {
                ++start_;
                // In a cut line the last byte kept did not stand before the LF, so a CR there is
                // data.
                if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
                return line;
            }
        }
        if (ended_) return std::nullopt;
        const ssize_t n = ::read(fd_, chunk_, sizeof chunk_);
        start_ = end_ = 0;
        if (n > 0) end_ = static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR) ended_ = true;
        if (n < 0 && errno != EINTR) failure_ = errno;
        afterRead();
        // The bytes just read stay in chunk_ for the next call, but what line has gathered is
        // lost.
        if (stop && stop()) return std::nullopt;
    }
}

std::string UnreadableInputLine(int error) {
    return "tavik: standard input cannot be read: " + CauseOf(error) + "\n";
}

}  // namespace tavik::platform
