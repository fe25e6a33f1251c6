// What every fuzz target checks besides "no crash": a failed check aborts with its reason.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/video_memory.h"

#define FUZZ_CHECK(condition)                                                     \
    do {                                                                          \
        if (!(condition)) {                                                       \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                         \
        }                                                                         \
    } while (0)

namespace tavik::fuzz {

// The adapter memory holds 640x480 bytes for every mode: a write past the current mode's
// screen stays inside it, out of the sanitizers' sight, so look for one here. The cursor
// stays on the grid (its column may stand one past the last).
inline void CheckVideo(const machine::VideoMemory& v) {
    static const decltype(v.pixels) zeros{};
    const std::size_t used = static_cast<std::size_t>(v.width) * v.height;
    FUZZ_CHECK(std::memcmp(v.pixels.data() + used, zeros.data(), zeros.size() - used) == 0);
    FUZZ_CHECK(v.cursorRow >= 1 && v.cursorRow <= v.rows);
    FUZZ_CHECK(v.cursorColumn >= 1 && v.cursorColumn <= v.columns + 1);
}

}  // namespace tavik::fuzz
