// Standard input read a line at a time when it is not the terminal, and the line that says
// it cannot be read.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavik::platform {

// Lines of a file descriptor, without their line end (LF or CR LF), each cut to `longest`
// bytes: the rest of a longer line is read and dropped, never held.
class LineReader {
public:
    LineReader(int fd, std::size_t longest) : fd_(fd), longest_(longest) {}
    // nullopt at the end of the input before a line is complete. `afterRead` runs after every
    // read, also one that a signal broke, so that a request to end is honoured while a long
    // line streams in; when `stop` then holds, nullopt at once.
    std::optional<std::string> next(const std::function<void()>& afterRead,
                                    const std::function<bool()>& stop = nullptr);
    // The error that ended the input early (EISDIR for a directory), 0 for a true end.
    int failure() const { return failure_; }

private:
    int fd_;
    std::size_t longest_;
    char chunk_[4096];
    std::size_t start_ = 0, end_ = 0;  // read and not yet taken
    bool ended_ = false;
    int failure_ = 0;
};

// The line for standard error: standard input failed with `error` and cannot be read.
std::string UnreadableInputLine(int error);

}  // namespace tavik::platform
