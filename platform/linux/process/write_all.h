// The one loop that writes to a terminal, a pipe or a file, any of which may stop reading (a
// stopped emulator, a stalled link). While the run goes on it waits for room as long as it
// takes; from the moment the run is asked to end (the signal traps' end descriptor), every
// writer together has kEndWriteWait more, and what is left then is dropped. A terminal's
// output still queued then is discarded too, so that the few bytes that put it back fit.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace tavik::platform {

inline constexpr auto kEndWriteWait = std::chrono::milliseconds(250);

enum class Written {
    All,
    Dropped,  // the end's wait ran out
    Gone,     // the reader is gone (EPIPE, EIO) or the descriptor is bad
};

// Safe on any thread. A blocking descriptor (standard output, the shell's) is written PIPE_BUF
// bytes at a time once poll finds room: a pipe then never blocks, a terminal only when it has
// less room than that, and a signal to the thread breaks that write.
Written WriteAll(int fd, std::string_view bytes);

// What a non-blocking descriptor takes of `bytes` now, without waiting: how many it took, 0
// when it has no room or is gone.
std::size_t WriteSome(int fd, std::string_view bytes);

}  // namespace tavik::platform
