// Copies of a whole picture, counted where they happen: the bench is linked with memcpy and
// memmove (and their checked forms) wrapped, and every call that moves a picture's worth of
// bytes or more counts.
#pragma once

#include <cstdint>

namespace tavik::bench {

// Copies counted so far, of at least 320x200 bytes (the smallest picture).
std::uint64_t PictureCopies();

}  // namespace tavik::bench
