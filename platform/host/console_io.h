// Standard input and output as the program's redirected console.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavik::platform {

// Lines of a file descriptor, without their line end (LF or CR LF).
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}
    // nullopt at the end of the input before a line is complete. `interrupted` runs when a
    // signal breaks a wait for input.
    std::optional<std::string> next(const std::function<void()>& interrupted);

private:
    int fd_;
    std::string buffer_;
    bool ended_ = false;
};

// All of `bytes`, unless the descriptor is gone.
void WriteAll(int fd, std::string_view bytes);

}  // namespace tavik::platform
